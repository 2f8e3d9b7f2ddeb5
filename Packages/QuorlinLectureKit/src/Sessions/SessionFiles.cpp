#include "Sessions/SessionFiles.h"

#include "Sessions/LectureSession.h"
#include "Sessions/LectureSessionFileNames.h"

#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/FileMoves.h>
#include <QuorlinCore/Storage/RegularFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <functional>
#include <memory>

#include <unistd.h>

namespace SessionFiles {

bool isBareFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QStringList sidecarExtensions(SidecarKind kind)
{
    switch (kind) {
    case SidecarKind::audio:
        // What the recorder writes first; the others are sound files a player reads as well.
        return { QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("mp4"), QStringLiteral("wav"),
            QStringLiteral("mp3"), QStringLiteral("caf"), QStringLiteral("aif"), QStringLiteral("aiff"),
            QStringLiteral("ogg"), QStringLiteral("oga"), QStringLiteral("opus"), QStringLiteral("flac") };
    case SidecarKind::thumbnail:
        return { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg") };
    }
    return {};
}

namespace {

// A file's name without its last extension ("a.b.json" → "a.b"); a name without one stays whole.
QString withoutLastExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

bool isSessionJSONOfStem(const QDir& folder, const QString& stem)
{
    for (const QString& extension : { QStringLiteral(".json"), QStringLiteral(".JSON"), QStringLiteral(".Json") }) {
        const QFileInfo info(folder.filePath(stem + extension));
        if (info.exists() || info.isSymLink())
            return true;
    }
    return false;
}

} // namespace

std::optional<SidecarRefusal> sidecarRefusal(const QString& jsonPath, const QString& name, SidecarKind kind)
{
    // Hidden names are the writers' own files on their way in (".quorlin-new-…", ".….part").
    if (!isBareFileName(name) || name.startsWith(QLatin1Char('.')))
        return SidecarRefusal::notPlain;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || !sidecarExtensions(kind).contains(name.mid(dot + 1).toLower()))
        return SidecarRefusal::wrongKind;
    const QFileInfo json(jsonPath);
    const QDir folder = json.dir();
    const QString stem = name.left(dot);
    if (stem != withoutLastExtension(json.fileName()) && isSessionJSONOfStem(folder, stem))
        return SidecarRefusal::anotherSessions;
    // A link beside the JSON may still lead out of the folder, or to another session's file.
    const QFileInfo candidate(folder.filePath(name));
    if (candidate.isSymLink()) {
        const QFileInfo target(candidate.canonicalFilePath());
        if (target.filePath().isEmpty() || target.dir().canonicalPath() != folder.canonicalPath())
            return SidecarRefusal::leadsElsewhere;
        if (target.fileName() != name)
            return sidecarRefusal(jsonPath, target.fileName(), kind);
    }
    return std::nullopt;
}

std::optional<QString> ownSidecar(
    const QString& jsonPath, const std::optional<QString>& name, SidecarKind kind, bool requireExisting)
{
    if (!name || sidecarRefusal(jsonPath, *name, kind))
        return std::nullopt;
    const QString path = QFileInfo(jsonPath).dir().filePath(*name);
    if (requireExisting && !QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> ownTranscript(const QString& jsonPath, bool requireExisting)
{
    const QString path = LectureSessionFileNames::transcriptPath(jsonPath);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return requireExisting ? std::nullopt : std::optional(path);
    if (!info.isFile())
        return std::nullopt;
    // A transcript as written here begins with its first key, "createdAt": seen in its first
    // bytes, it is not read further (a folder's refresh looks at every transcript).
    if (const std::unique_ptr<QFile> file = RegularFile::openForReading(path)) {
        const QByteArray start = file->read(256).trimmed();
        if (start.startsWith('{') && start.mid(1).trimmed().startsWith("\"createdAt\""))
            return path;
    }
    // A session stored under that name ("x.transcript.json" beside "x.json") is its own session.
    if (LectureSession::load(path))
        return std::nullopt;
    return path;
}

QString logName(SidecarRefusal refusal)
{
    switch (refusal) {
    case SidecarRefusal::notPlain:
        return QStringLiteral("not-plain");
    case SidecarRefusal::wrongKind:
        return QStringLiteral("wrong-kind");
    case SidecarRefusal::anotherSessions:
        return QStringLiteral("another-session");
    case SidecarRefusal::leadsElsewhere:
        return QStringLiteral("leads-elsewhere");
    }
    return {};
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const int code = errno;
        quorlinLog(QStringLiteral("Quorlin: write failed path=%1 error=%2").arg(quorlinQuoted(path), file.errorString()));
        if (error)
            *error = PlainReasons::ofErrno(code);
        file.cancelWriting();
        return false;
    }
    return true;
}

namespace {

// Writes a new file at `path` through `fill`, which writes into the temporary file beside it and
// answers whether it all went; the file is then linked into place without replacing anything.
bool writeNewThrough(const QString& path, const std::function<bool(QFile& aside)>& fill, QString* error)
{
    const QFileInfo target(path);
    QTemporaryFile aside(target.dir().filePath(QStringLiteral(".quorlin-new-XXXXXX")));
    if (!aside.open() || !FileMoves::applyNewFileMode(aside.fileName()) || !fill(aside) || !aside.flush()
        || ::fsync(aside.handle()) != 0) {
        const int code = errno;
        quorlinLog(QStringLiteral("Quorlin: write failed path=%1 error=%2").arg(quorlinQuoted(path), aside.errorString()));
        if (error && error->isEmpty())
            *error = PlainReasons::ofErrno(code);
        return false;
    }
    // Moved in without replacing anything; when the name is taken the temporary file goes.
    if (!FileMoves::moveWithoutReplacing(aside.fileName(), target.absoluteFilePath())) {
        const int code = errno;
        quorlinLog(QStringLiteral("Quorlin: move into place failed path=%1 errno=%2").arg(quorlinQuoted(path)).arg(code));
        if (error)
            *error = PlainReasons::ofErrno(code);
        return false;
    }
    aside.setAutoRemove(false);
    return true;
}

} // namespace

bool writeNew(const QString& path, const QByteArray& bytes, QString* error)
{
    return writeNewThrough(path, [&bytes](QFile& aside) { return aside.write(bytes) == bytes.size(); }, error);
}

bool copyNew(const QString& source, const QString& destination, QString* error)
{
    const std::unique_ptr<QFile> from = RegularFile::openForReading(source, error);
    if (!from)
        return false;
    return writeNewThrough(
        destination,
        [&from, &source, error](QFile& aside) {
            constexpr qint64 piece = 1024 * 1024;
            while (true) {
                const QByteArray bytes = from->read(piece);
                if (bytes.isEmpty()) {
                    if (from->error() == QFile::NoError)
                        return true;
                    quorlinLog(QStringLiteral("Quorlin: copy read failed path=%1 error=%2")
                                   .arg(quorlinQuoted(source), from->errorString()));
                    if (error)
                        *error = PlainReasons::of(SystemFailure::other);
                    return false;
                }
                if (aside.write(bytes) != bytes.size())
                    return false;
            }
        },
        error);
}

std::optional<QByteArray> readWhole(const QString& path, qint64 limit, QString* error)
{
    const std::unique_ptr<QFile> opened = RegularFile::openForReading(path, error);
    if (!opened)
        return std::nullopt;
    QFile& file = *opened;
    // The size first: read(limit) would set aside the whole limit up front.
    const qint64 size = file.size();
    QByteArray bytes = size > limit ? QByteArray() : file.read(size + 1);
    if (size > limit || bytes.size() > limit) {
        if (error)
            *error = PlainReasons::largerThan(limit);
        return std::nullopt;
    }
    if (file.error() != QFile::NoError) {
        const int code = errno;
        quorlinLog(QStringLiteral("Quorlin: read failed path=%1 error=%2").arg(quorlinQuoted(path), file.errorString()));
        if (error)
            *error = PlainReasons::ofErrno(code);
        return std::nullopt;
    }
    return bytes;
}

} // namespace SessionFiles
