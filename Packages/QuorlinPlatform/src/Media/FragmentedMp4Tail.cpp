#include "Media/FragmentedMp4Tail.h"

#include "Platform/RegularFileDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <optional>

namespace {

// A file of more boxes than this is walked no further (a ten-hour recording has some 72,000).
constexpr int mostBoxes = 4'000'000;

struct BoxHeader {
    qint64 size = 0;
    QByteArray type;
};

// The header of the box at `at`; nothing when it does not fit in the file or makes no sense.
std::optional<BoxHeader> readHeader(QFile& file, qint64 at, qint64 fileSize)
{
    if (at + 8 > fileSize || !file.seek(at))
        return std::nullopt;
    std::array<uchar, 16> bytes {};
    if (file.read(reinterpret_cast<char*>(bytes.data()), 8) != 8)
        return std::nullopt;
    BoxHeader header;
    header.type = QByteArray(reinterpret_cast<const char*>(bytes.data()) + 4, 4);
    const quint32 size = qFromBigEndian<quint32>(bytes.data());
    qint64 headerSize = 8;
    if (size == 1) {
        if (at + 16 > fileSize || file.read(reinterpret_cast<char*>(bytes.data()) + 8, 8) != 8)
            return std::nullopt;
        const quint64 large = qFromBigEndian<quint64>(bytes.data() + 8);
        if (large > quint64(fileSize))
            return std::nullopt;
        header.size = qint64(large);
        headerSize = 16;
    } else {
        // 0 ("up to the end of the file") is never written by a fragmenting muxer: a box that
        // claims it cannot be told whole.
        header.size = size;
    }
    if (header.size < headerSize)
        return std::nullopt;
    return header;
}

} // namespace

FragmentedMp4Tail::Result FragmentedMp4Tail::cutAfterLastWholeFragment(const QString& path)
{
    Result result;
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return result;
    // Only the regular file that was looked at, opened without waiting.
    RegularFileDescriptor opened = RegularFileDescriptor::open(path, RegularFileDescriptor::Access::readWrite);
    if (!opened.isOpen())
        return result;
    QFile file;
    if (!file.open(opened.descriptor(), QIODevice::ReadWrite, QFileDevice::DontCloseHandle))
        return result;
    const qint64 fileSize = file.size();
    qint64 at = 0;
    qint64 kept = 0;
    // Where the fragment under way began (its header seen, its media not yet).
    std::optional<qint64> fragmentStart;
    for (int boxes = 0; boxes < mostBoxes; ++boxes) {
        const std::optional<BoxHeader> header = readHeader(file, at, fileSize);
        if (!header || at + header->size > fileSize)
            break;
        const qint64 end = at + header->size;
        if (header->type == "moof") {
            fragmentStart = at;
        } else if (header->type == "mdat") {
            if (fragmentStart)
                ++result.wholeFragments;
            fragmentStart.reset();
            kept = end;
        } else if (!fragmentStart) {
            kept = end;
        }
        at = end;
    }
    result.readable = true;
    if (kept < fileSize) {
        if (!file.resize(kept)) {
            result.keptBytes = fileSize;
            return result;
        }
        result.cut = true;
    }
    result.keptBytes = kept;
    return result;
}
