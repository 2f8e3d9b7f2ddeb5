#include "Storage/RegularFile.h"

#include "Localization/PlainReasons.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace RegularFile {

namespace {

QString systemReason(int error)
{
    return PlainReasons::ofErrno(error);
}

} // namespace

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
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return std::unique_ptr<QFile>();
    };
    if (path.isEmpty())
        return fail(systemReason(ENOENT));
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return fail(systemReason(errno));
    // Opening a device can act on it (a tape rewinds, a modem hangs up): nothing but a regular
    // file is opened at all.
    if (!S_ISREG(status.st_mode))
        return fail(notRegularReason());
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return fail(systemReason(errno));
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        return fail(notRegularReason());
    }
    // A regular file ignores the flag; it is cleared so that the reads are the usual ones.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString reason = PlainReasons::of(SystemFailure::other);
        ::close(descriptor);
        return fail(reason);
    }
    return file;
}

} // namespace RegularFile
