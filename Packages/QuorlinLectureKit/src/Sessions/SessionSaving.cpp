#include "Sessions/SessionSaving.h"

#include "Sessions/LectureSessionDirectReader.h"
#include "Sessions/LectureSessionFileNames.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/FileMoves.h>
#include <QuorlinPlatform/Media/AudioFileWriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>

namespace {

// Moves a file into place without ever replacing one: a rename, or across file systems a copy
// and then the original removed. True only when the file arrived.
bool moveAudio(const QString& from, const QString& to)
{
    if (FileMoves::moveWithoutReplacing(from, to))
        return true;
    if (errno == EEXIST || QFileInfo::exists(to))
        return false;
    if (!QFile::copy(from, to))
        return false;
    QFile::remove(from);
    return true;
}

// The cached audio at `target`: a copy with the index at the end, written aside and linked into
// place; the file as it is when the copy fails. `copied` tells which (the cached file then stays
// until the JSON is written).
bool placeAudio(const QString& cached, const QString& target, bool& copied)
{
    copied = false;
    const QString aside = QFileInfo(target).dir().filePath(QStringLiteral(".") + QFileInfo(target).fileName()
        + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part"));
    if (AudioFileWriter::copyToPlainLayout(cached, aside)) {
        if (FileMoves::moveWithoutReplacing(aside, target)) {
            copied = true;
            return true;
        }
        QFile::remove(aside);
        return false;
    }
    return moveAudio(cached, target);
}

} // namespace

std::optional<QString> SessionSaving::save(LectureSession session, const QString& folder,
    const std::optional<QString>& audioPath, const ThumbnailMaker& makeThumbnail)
{
    if (folder.isEmpty())
        return std::nullopt;
    // A session the reader would refuse as damaged is not written: the cached audio (and the
    // journal beside it) stay for a recovery, which keeps within the bounds.
    if (const std::optional<SessionReadFailure> outside = LectureSessionCoding::timesOutOfRange(session)) {
        quorlinLog(QStringLiteral("Quorlin: session save failed — %1").arg(outside->detail));
        return std::nullopt;
    }
    QDir().mkpath(folder);

    // Two sessions started in one second would share a stem: take the first one none of whose
    // three files exists yet.
    const QString baseStem = LectureSessionFileNames::sessionStem(session.startedAt);
    QString stem = baseStem;
    for (int n = 2;; ++n) {
        if (!QFileInfo::exists(LectureSessionFileNames::sessionPath(folder, stem))
            && !QFileInfo::exists(LectureSessionFileNames::audioPath(folder, stem))
            && !QFileInfo::exists(LectureSessionFileNames::thumbnailPath(folder, stem)))
            break;
        stem = baseStem + QLatin1Char('-') + QString::number(n);
    }

    const std::optional<QString> thumbnail = makeThumbnail ? makeThumbnail(folder, stem) : std::nullopt;
    if (thumbnail)
        session.thumbnailFile = QFileInfo(*thumbnail).fileName();

    // The audio arrives before the JSON names it, so the JSON never names a missing file.
    std::optional<QString> audioNow = audioPath;
    bool copied = false;
    if (audioPath && QFileInfo::exists(*audioPath)) {
        const QString target = LectureSessionFileNames::audioPath(folder, stem);
        if (placeAudio(*audioPath, target, copied)) {
            session.audioFile = QFileInfo(target).fileName();
            audioNow = target;
        }
    } else {
        audioNow.reset();
    }

    const QString jsonPath = LectureSessionFileNames::sessionPath(folder, stem);
    QString error;
    if (!session.write(jsonPath, &error)) {
        // The recording is the only copy of what was said: it stays, and the log says where.
        if (copied) {
            QFile::remove(*audioNow);
            audioNow = audioPath;
        }
        quorlinLog(QStringLiteral("Quorlin: session save failed — %1%2")
                       .arg(error, audioNow ? QStringLiteral(" (audio kept at %1)").arg(*audioNow) : QString()));
        if (thumbnail)
            QFile::remove(*thumbnail);
        return std::nullopt;
    }
    if (copied)
        QFile::remove(*audioPath);
    // Private while it waited in the cache; in the session folder it is shared like its JSON.
    if (session.audioFile)
        QFile::setPermissions(*audioNow, QFileInfo(jsonPath).permissions());
    quorlinLog(QStringLiteral("Quorlin: session saved path=%1").arg(jsonPath));
    return jsonPath;
}
