#pragma once

#include <QuorlinLectureKit/Bundles/SessionBundleError.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The small ZIP writer and reader of session bundles. The writer stores its entries uncompressed
// (method 0, version 20, UTF-8 names) and replaces its destination whole. The reader takes stored
// and DEFLATE entries, checks every CRC and refuses anything a bundle never holds: unsafe names,
// links, encryption, archives too large or too many entries, and data that overlaps the central
// directory.
namespace StoredZipArchive {

struct File {
    QString name;
    QByteArray data;
};

// MS-DOS time and date of a local moment (two-second resolution, years 1980 to 2107).
struct DOSTimestamp {
    quint16 time = 0;
    quint16 date = 0;
    bool operator==(const DOSTimestamp&) const = default;
};
DOSTimestamp dosTimestamp(const QDateTime& localMoment);
DOSTimestamp currentDOSTimestamp();

// Limits of the reader.
constexpr int maximumEntries = 1000;
constexpr qint64 maximumEntrySize = 1LL << 30; // 1 GiB, stored or decoded
constexpr qint64 maximumTotalSize = 2LL << 30; // 2 GiB of decoded entries
// What a bundle holds (sound, pictures, JSON) shrinks at most some tenfold when compressed; an
// entry may decode to this many times its stored size plus the allowance, and the entries
// together likewise to the archive's size. Far more is a bomb, refused before any decoding.
constexpr qint64 maximumCompressionRatio = 100;
constexpr qint64 compressionRatioAllowance = 8LL << 20; // 8 MiB

// Entries keyed by the last component of their names (a later entry of the same key wins);
// directory entries and names that are not UTF-8 are left out.
using Entries = QHash<QString, QByteArray>;

struct ReadResult {
    Entries entries;
    std::optional<SessionBundleError> error;
};

// Writes `files` in order with one timestamp (now, unless given); an earlier file at `path` stays
// until the new archive is complete. Empty on success.
std::optional<SessionBundleError> write(
    const QList<File>& files, const QString& path, std::optional<DOSTimestamp> timestamp = std::nullopt);

// Reads an archive file (mapped, not copied; only a regular file is opened); a file that cannot
// be read is an unpackFailure. With `room`, the bytes the caller can take (the free space where
// the entries go), an archive whose entries declare more is refused before any is decoded.
ReadResult readEntries(const QString& path, std::optional<qint64> room = std::nullopt);
// The same for archive bytes in memory.
ReadResult readEntries(QByteArrayView archive, std::optional<qint64> room = std::nullopt);

// The ZIP CRC-32 (ISO 3309); 0 for no bytes.
quint32 crc32(QByteArrayView bytes);

// Decodes a raw DEFLATE stream that must yield exactly `uncompressedSize` bytes; output grows as
// it is decoded and stops at the declared size.
std::optional<QByteArray> inflate(QByteArrayView deflated, qint64 uncompressedSize, SessionBundleError* error);

} // namespace StoredZipArchive
