#include "Sessions/SessionFiles.h"

#include <QuorlinCore/Storage/FileMoves.h>
#include <QuorlinCore/Storage/RegularFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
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
        if (error)
            *error = file.errorString();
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
        if (error)
            *error = aside.errorString();
        return false;
    }
    // Moved in without replacing anything; when the name is taken the temporary file goes.
    if (!FileMoves::moveWithoutReplacing(aside.fileName(), target.absoluteFilePath())) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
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
            *error = QStringLiteral("The file is larger than %1 bytes.").arg(limit);
        return std::nullopt;
    }
    if (file.error() != QFile::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

} // namespace SessionFiles
