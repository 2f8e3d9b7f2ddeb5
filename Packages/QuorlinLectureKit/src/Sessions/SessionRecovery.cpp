#include "Sessions/SessionRecovery.h"

#include "Sessions/LectureSessionFileNames.h"
#include "Sessions/SessionJournal.h"
#include "Sessions/SessionSaving.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Media/MediaFileLength.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

QStringList SessionRecovery::unfinishedJournals(const QString& cacheFolder, int limit)
{
    QStringList journals;
    const QDir folder(cacheFolder);
    if (cacheFolder.isEmpty() || !folder.exists())
        return journals;
    // Only plain files of our own naming; the listing itself is bounded by the folder being ours.
    QFileInfoList entries = folder.entryInfoList({ QStringLiteral("quorlin-session-*") + SessionJournal::fileSuffix() },
        QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo& entry : std::as_const(entries)) {
        if (journals.size() >= limit)
            break;
        if (!SessionJournal::isInUse(entry.absoluteFilePath()))
            journals.append(entry.absoluteFilePath());
    }
    return journals;
}

double SessionRecovery::recordedDuration(const LectureSession& session, std::optional<double> audioSeconds)
{
    double end = session.duration();
    if (audioSeconds && std::isfinite(*audioSeconds) && *audioSeconds > 0) {
        const double offset = session.audioStartOffset.value_or(0);
        end = std::max(end, (std::isfinite(offset) && offset > 0 ? offset : 0) + *audioSeconds);
    }
    return end;
}

std::optional<QString> SessionRecovery::recover(
    const QString& journalPath, const QString& sessionFolder, const DeckThumbnailMaker& makeThumbnail)
{
    QString error;
    std::optional<SessionJournal::Contents> contents = SessionJournal::read(journalPath, &error);
    const QString audioPath = SessionJournal::audioPathFor(journalPath);
    const QFileInfo audio(audioPath);
    const bool hasAudio = audio.isFile() && !audio.isSymLink() && audio.size() > 0;
    if (!contents) {
        quorlinLog(QStringLiteral("Quorlin: session recovery skipped %1 — %2").arg(journalPath, error));
        // Not a session: nothing to save. The audio, if any, stays where it is.
        QFile::remove(journalPath);
        return std::nullopt;
    }
    LectureSession session = std::move(contents->session);
    if (contents->skippedLines > 0)
        quorlinLog(QStringLiteral("Quorlin: session recovery left out %1 line(s) of %2")
                       .arg(contents->skippedLines)
                       .arg(journalPath));
    // It runs as long as what was recorded: past its last event while the microphone went on.
    session.setDuration(recordedDuration(session, hasAudio ? MediaFileLength::read(audioPath) : std::nullopt));
    // Ended at the last moment anything was written: that end, or the files' last writes.
    QDateTime ended = session.startedAt.addMSecs(qint64(session.duration() * 1000.0));
    for (const QFileInfo& written : { QFileInfo(journalPath), audio }) {
        if (written.exists()) {
            const QDateTime modified = written.lastModified().toUTC();
            if (modified > ended)
                ended = modified;
        }
    }
    session.endedAt = ended;
    // The thumbnail a stop makes: the deck's first page.
    const std::optional<QString> deck = session.sourceURL;
    const SessionSaving::ThumbnailMaker thumbnail
        = [&makeThumbnail, &deck](const QString& folder, const QString& stem) -> std::optional<QString> {
        if (!makeThumbnail || !deck)
            return std::nullopt;
        const QString output = LectureSessionFileNames::thumbnailPath(folder, stem);
        const std::optional<QString> name = makeThumbnail(deck, output);
        if (!name || *name != QFileInfo(output).fileName() || !QFileInfo(output).isFile())
            return std::nullopt;
        return output;
    };
    const std::optional<QString> saved = SessionSaving::save(
        std::move(session), sessionFolder, hasAudio ? std::optional(audioPath) : std::nullopt, thumbnail);
    if (!saved)
        return std::nullopt;
    QFile::remove(journalPath);
    if (!hasAudio)
        QFile::remove(audioPath);
    quorlinLog(QStringLiteral("Quorlin: session recovered path=%1").arg(*saved));
    return saved;
}
