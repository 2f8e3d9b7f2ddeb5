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

bool writeNew(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo target(path);
    QTemporaryFile aside(target.dir().filePath(QStringLiteral(".quorlin-new-XXXXXX")));
    if (!aside.open()
        || !FileMoves::applyNewFileMode(aside.fileName())
        || aside.write(bytes) != bytes.size() || !aside.flush() || ::fsync(aside.handle()) != 0) {
        const int code = errno;
        quorlinLog(QStringLiteral("Quorlin: write failed path=%1 error=%2").arg(quorlinQuoted(path), aside.errorString()));
        if (error)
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
