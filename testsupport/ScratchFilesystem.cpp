#include "ScratchFilesystem.h"

#include <QFile>
#include <QStorageInfo>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace QuorlinTest {

ScratchFilesystem::ScratchFilesystem(qint64 bytes)
    : bytes_(bytes)
{
    if (!folder_.isValid()) {
        whyNot_ = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes_) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        == 0)
        mounted_ = true;
    else
        whyNot_ = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
}

ScratchFilesystem::~ScratchFilesystem()
{
    if (permissionsTaken_)
        ::chmod(QFile::encodeName(path()).constData(), 0700);
    if (mounted_)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

bool ScratchFilesystem::fill()
{
    if (!mounted_)
        return false;
    QFile filler(path() + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // Whatever room is left under a block goes too.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
    return true;
}

bool ScratchFilesystem::fillUntilFree(qint64 leftBytes)
{
    if (!mounted_)
        return false;
    QFile filler(path() + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray block(64 * 1024, 'x');
    for (;;) {
        const qint64 free = QStorageInfo(path()).bytesAvailable();
        if (free <= leftBytes)
            return true;
        const qint64 step = std::min<qint64>(block.size(), free - leftBytes);
        if (filler.write(block.constData(), step) != step || !filler.flush())
            return false;
    }
}

bool ScratchFilesystem::release()
{
    return QFile::remove(path() + QStringLiteral("/filler"));
}

bool ScratchFilesystem::makeReadOnly()
{
    const QByteArray folder = QFile::encodeName(path());
    if (mounted_) {
        const QByteArray options = "size=" + QByteArray::number(bytes_);
        return ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   options.constData())
            == 0;
    }
    if (::getuid() == 0)
        return false;
    permissionsTaken_ = ::chmod(folder.constData(), 0555) == 0;
    return permissionsTaken_;
}

} // namespace QuorlinTest
