#include "Desktop/HomeTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString defaultDataHome()
{
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    // The XDG base directory rules ignore a relative value.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(QFile::decodeName(xdg)))
        return QFile::decodeName(xdg);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

bool makePrivateFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || QFileInfo(path).isDir();
}

// Creates the file only when no file has the name (so two trashings never share one note).
bool writeNew(const QString& path, const QByteArray& bytes)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0) {
            ::close(descriptor);
            ::unlink(QFile::encodeName(path).constData());
            return false;
        }
        written += n;
    }
    return ::close(descriptor) == 0;
}

} // namespace

HomeTrash::HomeTrash(const QString& dataHome)
    : folder_((dataHome.isEmpty() ? defaultDataHome() : dataHome) + QStringLiteral("/Trash"))
{
}

std::optional<QString> HomeTrash::moveToTrash(const QString& filePath, const QDateTime& when)
{
    const QFileInfo source(filePath);
    if (!source.exists() || source.isDir() || source.isSymLink())
        return std::nullopt;
    const QString files = folder_ + QStringLiteral("/files");
    const QString info = folder_ + QStringLiteral("/info");
    if (!makePrivateFolder(folder_) || !makePrivateFolder(files) || !makePrivateFolder(info))
        return std::nullopt;

    const QString base = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : QStringLiteral(".") + source.suffix();
    const QByteArray note = QByteArrayLiteral("[Trash Info]\nPath=")
        + QUrl::toPercentEncoding(source.absoluteFilePath(), "/") + QByteArrayLiteral("\nDeletionDate=")
        + when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + QByteArrayLiteral("\n");
    for (int number = 1; number < 10000; ++number) {
        const QString name = number == 1 ? source.fileName() : QStringLiteral("%1 %2%3").arg(base).arg(number).arg(suffix);
        const QString notePath = info + QLatin1Char('/') + name + QStringLiteral(".trashinfo");
        const QString target = files + QLatin1Char('/') + name;
        if (QFileInfo::exists(target) || !writeNew(notePath, note))
            continue;
        if (QFileInfo::exists(target)) {
            QFile::remove(notePath);
            continue;
        }
        const QByteArray from = QFile::encodeName(source.absoluteFilePath());
        const QByteArray to = QFile::encodeName(target);
        if (std::rename(from.constData(), to.constData()) == 0)
            return name;
        // Another file system: copy in whole, then remove the original.
        if (errno == EXDEV && QFile::copy(source.absoluteFilePath(), target)) {
            if (QFile::remove(source.absoluteFilePath()))
                return name;
            QFile::remove(target);
        }
        QFile::remove(notePath);
        return std::nullopt;
    }
    return std::nullopt;
}
