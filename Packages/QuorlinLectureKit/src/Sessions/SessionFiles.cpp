#include "Sessions/SessionFiles.h"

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

std::optional<QString> existingSidecar(const std::optional<QString>& name, const QString& jsonPath)
{
    if (!name || !isBareFileName(*name))
        return std::nullopt;
    const QString path = QFileInfo(jsonPath).dir().filePath(*name);
    return QFileInfo(path).isFile() ? std::optional(path) : std::nullopt;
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
