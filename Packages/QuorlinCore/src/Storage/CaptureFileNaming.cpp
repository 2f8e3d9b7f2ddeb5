#include "Storage/CaptureFileNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString CaptureFileNaming::numberedName(const QString& fileName, int n)
{
    if (n <= 1)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString suffix = dot > 0 ? fileName.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
}

bool CaptureFileNaming::isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

std::optional<QString> CaptureFileNaming::createNewFile(
    const QString& folder, const QString& fileName, QFile& file, QString* error, int* systemError)
{
    if (systemError)
        *systemError = 0;
    if (!isPlainName(fileName)) {
        setError(error, QStringLiteral("not a plain file name: %1").arg(fileName));
        return std::nullopt;
    }
    const QDir dir(folder);
    for (int n = 1; n <= maximumAttempts; ++n) {
        const QString path = dir.absoluteFilePath(numberedName(fileName, n));
        if (QFileInfo(path).absolutePath() != dir.absolutePath()) {
            setError(error, QStringLiteral("file name leaves the folder: %1").arg(fileName));
            return std::nullopt;
        }
        // Created here, exclusively (a link of that name is not followed), so that the system's own
        // error number says why a folder refused it.
        int descriptor = -1;
        do {
            descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (descriptor < 0 && errno == EINTR);
        if (descriptor < 0) {
            const int code = errno;
            // Taken (a file, a folder or a link of that name): try the next number.
            if (code == EEXIST)
                continue;
            setError(error, QString::fromLocal8Bit(std::strerror(code)));
            if (systemError)
                *systemError = code;
            return std::nullopt;
        }
        file.setFileName(path);
        if (!file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            QFile::remove(path);
            setError(error, file.errorString());
            return std::nullopt;
        }
        return path;
    }
    setError(error, QStringLiteral("no free file name for %1").arg(fileName));
    return std::nullopt;
}

std::optional<QString> CaptureFileNaming::claimNewFile(
    const QString& folder, const QString& fileName, QString* error, int* systemError)
{
    QFile file;
    std::optional<QString> path = createNewFile(folder, fileName, file, error, systemError);
    file.close();
    return path;
}
