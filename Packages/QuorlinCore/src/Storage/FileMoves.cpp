#include "Storage/FileMoves.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

bool FileMoves::moveWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

unsigned FileMoves::newFileMode()
{
    // The kernel reports the umask without changing it; the set-and-restore fallback is for
    // kernels that do not.
    unsigned mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    bool known = false;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const unsigned value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    mask = value;
                    known = true;
                }
                break;
            }
        }
    }
    if (!known) {
        const mode_t previous = ::umask(022);
        ::umask(previous);
        mask = unsigned(previous);
    }
    return 0666u & ~mask;
}

bool FileMoves::applyNewFileMode(const QString& path)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(newFileMode())) == 0;
}
