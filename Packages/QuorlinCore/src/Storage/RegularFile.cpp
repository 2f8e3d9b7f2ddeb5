#include "Storage/RegularFile.h"

#include "Localization/PlainReasons.h"

#include <QuorlinPlatform/Platform/RegularFileDescriptor.h>

#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

QString notRegularReason()
{
    return PlainReasons::of(SystemFailure::notRegularFile);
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
            *error = opened.failure() == RegularFileDescriptor::Failure::notRegular ? notRegularReason()
                : opened.failure() == RegularFileDescriptor::Failure::missing ? PlainReasons::ofErrno(ENOENT)
                                                                              : PlainReasons::ofErrno(opened.systemError());
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    const int descriptor = opened.release();
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = PlainReasons::of(SystemFailure::other);
        ::close(descriptor);
        return nullptr;
    }
    return file;
}

} // namespace RegularFile
