#include "Platform/RegularFileDescriptor.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

RegularFileDescriptor RegularFileDescriptor::open(const QString& path, Access access)
{
    RegularFileDescriptor result;
    const auto fail = [&result](Failure failure, int error) {
        result.failure_ = failure;
        result.systemError_ = error;
        return std::move(result);
    };
    if (path.isEmpty())
        return fail(Failure::missing, ENOENT);
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return fail(errno == ENOENT || errno == ENOTDIR ? Failure::missing : Failure::other, errno);
    if (!S_ISREG(status.st_mode))
        return fail(Failure::notRegular, 0);
    const int mode = access == Access::readWrite ? O_RDWR : O_RDONLY;
    const int descriptor = ::open(name.constData(), mode | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return fail(errno == ENOENT ? Failure::missing : Failure::other, errno);
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        return fail(Failure::notRegular, 0);
    }
    // A regular file ignores the flag; it is cleared so that the reads are the usual ones.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    result.descriptor_ = descriptor;
    return result;
}

RegularFileDescriptor::RegularFileDescriptor(RegularFileDescriptor&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1))
    , failure_(other.failure_)
    , systemError_(other.systemError_)
{
}

RegularFileDescriptor& RegularFileDescriptor::operator=(RegularFileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        failure_ = other.failure_;
        systemError_ = other.systemError_;
    }
    return *this;
}

RegularFileDescriptor::~RegularFileDescriptor()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

int RegularFileDescriptor::release()
{
    return std::exchange(descriptor_, -1);
}

QString RegularFileDescriptor::reason() const
{
    if (failure_ == Failure::notRegular)
        return QStringLiteral("not a regular file");
    if (systemError_ != 0)
        return QString::fromLocal8Bit(std::strerror(systemError_));
    return {};
}

QByteArray RegularFileDescriptor::procPath() const
{
    if (descriptor_ < 0)
        return {};
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(descriptor_);
}
