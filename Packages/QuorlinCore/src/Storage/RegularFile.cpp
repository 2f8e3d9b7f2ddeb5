#include "Storage/RegularFile.h"

#include <QuorlinPlatform/Platform/RegularFileDescriptor.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

QString notRegularReason()
{
    return QStringLiteral("not a regular file");
}

bool exists(const QString& path)
{
    struct stat status {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

std::unique_ptr<QFile> openForReading(const QString& path, QString* error)
{
    RegularFileDescriptor opened = RegularFileDescriptor::open(path);
    if (!opened.isOpen()) {
        if (error)
            *error = opened.failure() == RegularFileDescriptor::Failure::notRegular ? notRegularReason() : opened.reason();
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    const int descriptor = opened.release();
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = file->errorString();
        ::close(descriptor);
        return nullptr;
    }
    return file;
}

} // namespace RegularFile
