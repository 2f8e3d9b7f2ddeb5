#include "Storage/ScratchFile.h"

#include "Logging/QuorlinLog.h"
#include "Storage/FileMoves.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int scratchNameAttempts = 100;

QString randomLetters()
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString letters;
    for (int i = 0; i < 6; ++i)
        letters.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]));
    return letters;
}

// Whether the name still stands for the file open at `descriptor`.
bool namesDescriptor(const QByteArray& name, int descriptor)
{
    struct stat named { };
    struct stat opened { };
    return ::lstat(name.constData(), &named) == 0 && ::fstat(descriptor, &opened) == 0 && named.st_dev == opened.st_dev
        && named.st_ino == opened.st_ino;
}

} // namespace

ScratchFile::ScratchFile(QString path, int descriptor)
    : path_(std::move(path))
    , descriptor_(descriptor)
{
}

ScratchFile::~ScratchFile()
{
    if (!kept_) {
        const QByteArray name = QFile::encodeName(path_);
        // Only our own file goes, never one that took its name since.
        if (namesDescriptor(name, descriptor_))
            ::unlink(name.constData());
    }
    ::close(descriptor_);
}

std::unique_ptr<ScratchFile> ScratchFile::create(const QString& folder, const QString& prefix, const QString& suffix)
{
    // An unnamed file, locked first and then given its name: no other process ever sees the name
    // of a file that is not locked yet.
    int unnamed = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0 && ::flock(unnamed, LOCK_EX | LOCK_NB) != 0) {
        ::close(unnamed);
        unnamed = -1;
    }
    for (int attempt = 0; attempt < scratchNameAttempts; ++attempt) {
        const QString path = QDir(folder).filePath(prefix + randomLetters() + suffix);
        const QByteArray name = QFile::encodeName(path);
        if (unnamed >= 0) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                return std::unique_ptr<ScratchFile>(new ScratchFile(path, unnamed));
            if (errno == EEXIST)
                continue;
            // No way to name it (no /proc): a named file, locked at once.
            ::close(unnamed);
            unnamed = -1;
        }
        const int descriptor = ::open(name.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            ::unlink(name.constData());
            ::close(descriptor);
            errno = code;
            return nullptr;
        }
        return std::unique_ptr<ScratchFile>(new ScratchFile(path, descriptor));
    }
    if (unnamed >= 0)
        ::close(unnamed);
    errno = EEXIST;
    return nullptr;
}

bool ScratchFile::moveTo(const QString& to)
{
    if (!FileMoves::moveWithoutReplacing(path_, to))
        return false;
    path_ = to;
    return true;
}

int ScratchFile::removeAbandoned(const QString& folder, const QStringList& nameFilters)
{
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList(nameFilters, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& entry : names) {
        const QString path = dir.filePath(entry);
        const QByteArray name = QFile::encodeName(path);
        // Never waits, never follows a link, never opens anything but a regular file for good.
        const int descriptor = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat info { };
        const bool ours = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
        // A job that still runs holds its lock; a killed one's lock went with its process.
        if (ours && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && namesDescriptor(name, descriptor)
            && ::unlink(name.constData()) == 0) {
            ++removed;
            quorlinLog(QStringLiteral("Quorlin: removed an abandoned scratch file path=%1").arg(quorlinQuoted(path)));
        }
        ::close(descriptor);
    }
    return removed;
}
