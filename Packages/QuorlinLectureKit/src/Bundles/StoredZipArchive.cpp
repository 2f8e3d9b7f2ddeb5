#include "Bundles/StoredZipArchive.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/RegularFile.h>

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QTime>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <memory>
#include <utility>

namespace StoredZipArchive {

namespace {

constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr quint32 centralHeaderSignature = 0x02014b50;
constexpr quint32 endRecordSignature = 0x06054b50;
constexpr quint16 versionWritten = 20;
constexpr quint16 utf8NameFlag = 0x0800;
constexpr qint64 localHeaderSize = 30;
constexpr qint64 centralHeaderSize = 46;
constexpr qint64 endRecordSize = 22;
constexpr qint64 largestComment = 65535;
constexpr qint64 maximum32 = 0xFFFFFFFFLL;
constexpr quint8 unixHost = 3;
constexpr quint32 fileTypeMask = 0170000;
constexpr quint32 symbolicLinkType = 0120000;

void appendUInt16LE(QByteArray& buffer, quint16 value)
{
    buffer.append(char(value & 0xFF));
    buffer.append(char(value >> 8));
}

void appendUInt32LE(QByteArray& buffer, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        buffer.append(char((value >> shift) & 0xFF));
}

quint16 readUInt16LE(QByteArrayView bytes, qint64 at)
{
    return quint16(quint8(bytes[at])) | quint16(quint8(bytes[at + 1])) << 8;
}

quint32 readUInt32LE(QByteArrayView bytes, qint64 at)
{
    return quint32(readUInt16LE(bytes, at)) | quint32(readUInt16LE(bytes, at + 2)) << 16;
}

std::optional<SessionBundleError> requireSignature(QByteArrayView bytes, quint32 expected, qint64 at)
{
    if (at < 0 || at + 4 > bytes.size())
        return SessionBundleError::damaged(QStringLiteral("signature out of range"));
    if (readUInt32LE(bytes, at) != expected)
        return SessionBundleError::damaged(QStringLiteral("bad ZIP signature at %1").arg(at));
    return std::nullopt;
}

std::optional<qint64> findEndOfCentralDirectory(QByteArrayView bytes, SessionBundleError* error)
{
    if (bytes.size() < endRecordSize) {
        *error = SessionBundleError::damaged(QStringLiteral("file too small"));
        return std::nullopt;
    }
    const qint64 lowest = std::max<qint64>(0, bytes.size() - endRecordSize - largestComment);
    for (qint64 at = bytes.size() - endRecordSize; at >= lowest; --at) {
        if (readUInt32LE(bytes, at) == endRecordSignature)
            return at;
    }
    *error = SessionBundleError::damaged(QStringLiteral("missing end of central directory"));
    return std::nullopt;
}

// A name that could reach outside the folder it is unpacked into, whatever the unpacker: an
// absolute path, a drive, a parent step, a Windows separator or an embedded NUL.
bool isUnsafeName(QByteArrayView name)
{
    if (name.contains('\0') || name.contains('\\'))
        return true;
    if (name.startsWith('/'))
        return true;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return true;
    for (const QByteArrayView part : QByteArray::fromRawData(name.data(), name.size()).split('/')) {
        if (part == "..")
            return true;
    }
    return false;
}

std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

QString lastComponent(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : name.mid(slash + 1);
}

bool outOfProportion(qint64 decoded, qint64 stored)
{
    return decoded > stored * maximumCompressionRatio + compressionRatioAllowance;
}

QString megabytes(qint64 bytes)
{
    return PlainReasons::size(bytes);
}

// Two sizes told side by side: where human units would round them alike, the exact counts.
std::pair<QString, QString> sizesApart(qint64 first, qint64 second)
{
    if (megabytes(first) != megabytes(second))
        return { megabytes(first), megabytes(second) };
    return { PlainReasons::bytes(first), PlainReasons::bytes(second) };
}

} // namespace

DOSTimestamp dosTimestamp(const QDateTime& localMoment)
{
    const QDate date = localMoment.isValid() ? localMoment.date() : QDate(1980, 1, 1);
    const QTime time = localMoment.isValid() ? localMoment.time() : QTime(0, 0);
    const int year = std::clamp(date.year() - 1980, 0, 127);
    return { quint16(time.hour() * 2048 + time.minute() * 32 + time.second() / 2),
        quint16(year * 512 + date.month() * 32 + date.day()) };
}

DOSTimestamp currentDOSTimestamp()
{
    return dosTimestamp(QDateTime::currentDateTime());
}

quint32 crc32(QByteArrayView bytes)
{
    // zlib's table-driven CRC is the same ISO 3309 CRC as the bit-by-bit definition, only faster.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    qint64 left = bytes.size();
    while (left > 0) {
        const uInt chunk = uInt(std::min<qint64>(left, 1 << 30));
        crc = ::crc32(crc, data, chunk);
        data += chunk;
        left -= chunk;
    }
    return quint32(crc);
}

std::optional<SessionBundleError> write(
    const QList<File>& files, const QString& path, std::optional<DOSTimestamp> timestamp)
{
    const DOSTimestamp stamp = timestamp.value_or(currentDOSTimestamp());
    struct Central {
        QByteArray name;
        quint32 crc = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };
    QList<Central> central;
    central.reserve(files.size());

    // Every check comes before the first byte is written, so a refused archive leaves the
    // destination as it was.
    qint64 offset = 0;
    for (const File& file : files) {
        const QByteArray name = file.name.toUtf8();
        if (QString::fromUtf8(name) != file.name)
            return SessionBundleError::packageFailure(
                L::t(QStringLiteral("“%1” 파일 이름을 번들에 넣을 수 없습니다"),
                    QStringLiteral("the file name “%1” cannot go into a bundle"),
                    QStringLiteral("ឈ្មោះឯកសារ “%1” មិនអាចដាក់ក្នុងបណ្តុំបានទេ"))
                    .arg(file.name));
        if (name.size() >= 65536 || file.data.size() > maximum32 || offset > maximum32)
            return SessionBundleError::packageFailure(L::t(QStringLiteral("세션이 번들 하나에 담기에는 너무 큽니다"),
                QStringLiteral("the session is too large for one bundle"),
                QStringLiteral("សម័យធំពេកសម្រាប់បណ្តុំតែមួយ")));
        central.append({ name, crc32(file.data), quint32(file.data.size()), quint32(offset) });
        offset += localHeaderSize + name.size() + file.data.size();
    }
    const qint64 centralOffset = offset;
    if (centralOffset > maximum32)
        return SessionBundleError::packageFailure(L::t(QStringLiteral("세션이 번들 하나에 담기에는 너무 큽니다"),
                QStringLiteral("the session is too large for one bundle"),
                QStringLiteral("សម័យធំពេកសម្រាប់បណ្តុំតែមួយ")));
    qint64 centralSize = 0;
    for (const Central& entry : central)
        centralSize += centralHeaderSize + entry.name.size();
    if (centralOffset + centralSize > maximum32 || central.size() > 65535)
        return SessionBundleError::packageFailure(L::t(QStringLiteral("세션이 번들 하나에 담기에는 너무 큽니다"),
                QStringLiteral("the session is too large for one bundle"),
                QStringLiteral("សម័យធំពេកសម្រាប់បណ្តុំតែមួយ")));

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        const int code = errno;
        return SessionBundleError { SessionBundleError::Kind::packageFailure, PlainReasons::ofErrno(code), 0,
            out.errorString() };
    }
    bool ok = true;
    for (qsizetype i = 0; i < files.size() && ok; ++i) {
        const Central& entry = central[i];
        QByteArray header;
        header.reserve(localHeaderSize + entry.name.size());
        appendUInt32LE(header, localHeaderSignature);
        appendUInt16LE(header, versionWritten);
        appendUInt16LE(header, utf8NameFlag);
        appendUInt16LE(header, 0);
        appendUInt16LE(header, stamp.time);
        appendUInt16LE(header, stamp.date);
        appendUInt32LE(header, entry.crc);
        appendUInt32LE(header, entry.size);
        appendUInt32LE(header, entry.size);
        appendUInt16LE(header, quint16(entry.name.size()));
        appendUInt16LE(header, 0);
        header.append(entry.name);
        ok = out.write(header) == header.size() && out.write(files[i].data) == files[i].data.size();
    }
    QByteArray tail;
    tail.reserve(centralSize + endRecordSize);
    for (const Central& entry : central) {
        appendUInt32LE(tail, centralHeaderSignature);
        appendUInt16LE(tail, versionWritten);
        appendUInt16LE(tail, versionWritten);
        appendUInt16LE(tail, utf8NameFlag);
        appendUInt16LE(tail, 0);
        appendUInt16LE(tail, stamp.time);
        appendUInt16LE(tail, stamp.date);
        appendUInt32LE(tail, entry.crc);
        appendUInt32LE(tail, entry.size);
        appendUInt32LE(tail, entry.size);
        appendUInt16LE(tail, quint16(entry.name.size()));
        appendUInt16LE(tail, 0);
        appendUInt16LE(tail, 0);
        appendUInt16LE(tail, 0);
        appendUInt16LE(tail, 0);
        appendUInt32LE(tail, 0);
        appendUInt32LE(tail, entry.offset);
        tail.append(entry.name);
    }
    appendUInt32LE(tail, endRecordSignature);
    appendUInt16LE(tail, 0);
    appendUInt16LE(tail, 0);
    appendUInt16LE(tail, quint16(central.size()));
    appendUInt16LE(tail, quint16(central.size()));
    appendUInt32LE(tail, quint32(centralSize));
    appendUInt32LE(tail, quint32(centralOffset));
    appendUInt16LE(tail, 0);
    ok = ok && out.write(tail) == tail.size();
    if (!ok || !out.commit()) {
        const int code = errno;
        SessionBundleError failure { SessionBundleError::Kind::packageFailure, PlainReasons::ofErrno(code), 0,
            out.errorString() };
        out.cancelWriting();
        return failure;
    }
    return std::nullopt;
}

std::optional<QByteArray> inflate(QByteArrayView deflated, qint64 uncompressedSize, SessionBundleError* error)
{
    if (uncompressedSize == 0)
        return QByteArray();
    if (deflated.isEmpty()) {
        *error = SessionBundleError::damaged(QStringLiteral("empty deflate payload"), SessionBundleError::Kind::unpackFailure);
        return std::nullopt;
    }
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        *error = SessionBundleError { SessionBundleError::Kind::unpackFailure, PlainReasons::of(SystemFailure::unsupported), 0,
            QStringLiteral("deflate decoder unavailable") };
        return std::nullopt;
    }
    struct End {
        z_stream* stream;
        ~End() { inflateEnd(stream); }
    } end { &stream };

    // The declared size is only what the archive claims: the output grows with what the stream
    // really yields and stops one chunk past the claim.
    QByteArray output;
    output.reserve(qsizetype(std::min<qint64>(uncompressedSize, std::max<qint64>(deflated.size() * 4, 1 << 16))));
    std::array<Bytef, 1 << 16> chunk {};
    const Bytef* input = reinterpret_cast<const Bytef*>(deflated.data());
    qint64 inputLeft = deflated.size();
    int status = Z_OK;
    bool failed = false;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            const uInt take = uInt(std::min<qint64>(inputLeft, 1 << 30));
            stream.next_in = const_cast<Bytef*>(input);
            stream.avail_in = take;
            input += take;
            inputLeft -= take;
        }
        stream.next_out = chunk.data();
        stream.avail_out = uInt(chunk.size());
        status = ::inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(chunk.size() - stream.avail_out);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            failed = true;
            break;
        }
        if (output.size() + produced > uncompressedSize) {
            *error = SessionBundleError::damaged(
                QStringLiteral("deflate decoded more than %1 bytes").arg(uncompressedSize),
                SessionBundleError::Kind::unpackFailure);
            return std::nullopt;
        }
        output.append(reinterpret_cast<const char*>(chunk.data()), produced);
        // No progress with no input left: the stream is cut short.
        if (status == Z_BUF_ERROR
            || (produced == 0 && stream.avail_in == 0 && inputLeft == 0 && status != Z_STREAM_END))
            break;
    }
    if (failed || status != Z_STREAM_END || output.size() != uncompressedSize) {
        *error = SessionBundleError::damaged(
            QStringLiteral("deflate decoded %1 of %2 bytes").arg(failed ? 0 : output.size()).arg(uncompressedSize),
            SessionBundleError::Kind::unpackFailure);
        return std::nullopt;
    }
    return output;
}

ReadResult readEntries(const QString& path, std::optional<qint64> room)
{
    QString reason;
    const std::unique_ptr<QFile> opened = RegularFile::openForReading(path, &reason);
    if (!opened)
        return { {}, SessionBundleError::unpackFailure(reason) };
    QFile& file = *opened;
    const qint64 size = file.size();
    if (size < endRecordSize)
        return { {}, SessionBundleError::damaged(QStringLiteral("file too small")) };
    uchar* mapped = file.map(0, size);
    if (!mapped) {
        // Some file systems cannot map: read it instead.
        const QByteArray bytes = file.readAll();
        if (bytes.size() != size)
            return { {}, SessionBundleError { SessionBundleError::Kind::unpackFailure,
                PlainReasons::of(SystemFailure::deviceGone), 0, file.errorString() } };
        return readEntries(QByteArrayView(bytes), room);
    }
    ReadResult result = readEntries(QByteArrayView(reinterpret_cast<const char*>(mapped), size), room);
    file.unmap(mapped);
    return result;
}

ReadResult readEntries(QByteArrayView bytes, std::optional<qint64> room)
{
    const auto fail = [](SessionBundleError error) { return ReadResult { {}, std::move(error) }; };
    const auto invalid = [&](const QString& why) { return fail(SessionBundleError::invalidBundle(why)); };

    SessionBundleError error;
    const std::optional<qint64> end = findEndOfCentralDirectory(bytes, &error);
    if (!end)
        return fail(error);
    const qint64 total = readUInt16LE(bytes, *end + 10);
    const qint64 centralSize = readUInt32LE(bytes, *end + 12);
    const qint64 centralOffset = readUInt32LE(bytes, *end + 16);
    const qint64 centralEnd = centralOffset + centralSize;
    if (centralEnd > bytes.size())
        return fail(SessionBundleError::damaged(QStringLiteral("central directory out of range")));
    if (total > maximumEntries)
        return invalid(L::t(QStringLiteral("파일이 너무 많이 들어 있습니다 (%1개)"), QStringLiteral("it holds too many files (%1)"),
                QStringLiteral("វាមានឯកសារច្រើនពេក (%1)"))
                           .arg(total));
    if (total * centralHeaderSize > centralSize)
        return fail(SessionBundleError::damaged(QStringLiteral("central directory too small for %1 entries").arg(total)));

    // First the whole directory is checked, so that nothing is decoded from an archive that
    // would be refused further on.
    struct Record {
        QString name;
        quint16 method = 0;
        quint32 crc = 0;
        qint64 compressedSize = 0;
        qint64 uncompressedSize = 0;
        qint64 localOffset = 0;
    };
    QList<Record> records;
    qint64 decodedTotal = 0;
    qint64 position = centralOffset;
    for (qint64 index = 0; index < total; ++index) {
        if (const auto bad = requireSignature(bytes, centralHeaderSignature, position))
            return fail(*bad);
        if (position + centralHeaderSize > centralEnd)
            return fail(SessionBundleError::damaged(QStringLiteral("central entry out of range")));
        const quint16 madeBy = readUInt16LE(bytes, position + 4);
        const quint16 flags = readUInt16LE(bytes, position + 8);
        Record record;
        record.method = readUInt16LE(bytes, position + 10);
        record.crc = readUInt32LE(bytes, position + 16);
        record.compressedSize = readUInt32LE(bytes, position + 20);
        record.uncompressedSize = readUInt32LE(bytes, position + 24);
        const qint64 nameLength = readUInt16LE(bytes, position + 28);
        const qint64 extraLength = readUInt16LE(bytes, position + 30);
        const qint64 commentLength = readUInt16LE(bytes, position + 32);
        const quint32 externalAttributes = readUInt32LE(bytes, position + 38);
        record.localOffset = readUInt32LE(bytes, position + 42);
        const qint64 nameEnd = position + centralHeaderSize + nameLength;
        if (nameEnd > centralEnd)
            return fail(SessionBundleError::damaged(QStringLiteral("central filename out of range")));
        if (flags & 1)
            return invalid(L::t(QStringLiteral("암호화된 파일이 들어 있어 열 수 없습니다"),
                QStringLiteral("it holds encrypted files, which cannot be opened"),
                QStringLiteral("វាមានឯកសារដែលបានអ៊ិនគ្រីប ដែលមិនអាចបើកបានទេ")));
        const QByteArrayView rawName = bytes.sliced(position + centralHeaderSize, nameLength);
        if (isUnsafeName(rawName))
            return invalid(L::t(QStringLiteral("폴더 밖에 쓰일 수 있는 이름의 파일이 들어 있습니다"),
                QStringLiteral("a file in it has a name that would write outside its folder"),
                QStringLiteral("ឯកសារមួយក្នុងនោះមានឈ្មោះដែលនឹងសរសេរនៅខាងក្រៅថតរបស់វា")));
        if ((madeBy >> 8) == unixHost && ((externalAttributes >> 16) & fileTypeMask) == symbolicLinkType)
            return invalid(L::t(QStringLiteral("다른 파일을 가리키는 링크가 들어 있어 열 수 없습니다"),
                QStringLiteral("it holds links to other files, which cannot be opened"),
                QStringLiteral("វាមានតំណទៅឯកសារផ្សេង ដែលមិនអាចបើកបានទេ")));
        const std::optional<QString> name = strictUtf8(rawName);
        position = nameEnd + extraLength + commentLength;
        if (!name || name->isEmpty() || name->endsWith(QLatin1Char('/')))
            continue;
        if (record.compressedSize > maximumEntrySize || record.uncompressedSize > maximumEntrySize)
            return invalid(L::t(QStringLiteral("“%1” 항목이 %2보다 큽니다"), QStringLiteral("the entry “%1” is larger than %2"),
                QStringLiteral("ធាតុ “%1” ធំជាង %2"))
                           .arg(*name, PlainReasons::size(maximumEntrySize)));
        decodedTotal += record.uncompressedSize;
        if (decodedTotal > maximumTotalSize)
            return invalid(L::t(QStringLiteral("풀면 %1보다 커집니다"), QStringLiteral("it would unpack to more than %1"),
                QStringLiteral("វានឹងពន្លាលើសពី %1"))
                           .arg(PlainReasons::size(maximumTotalSize)));
        record.name = *name;
        records.append(std::move(record));
    }
    // Sizes out of all proportion to what is stored: a small file that would fill the disk.
    for (const Record& record : records) {
        if (record.method != 0 && outOfProportion(record.uncompressedSize, record.compressedSize))
            return invalid(L::t(QStringLiteral("“%1” 항목은 저장된 %2에서 %3로 풀리게 되어 있습니다. 세션이 담을 수 있는 "
                                               "양을 훨씬 넘으므로 손상되었거나 악의적인 번들입니다.")
                                    .arg(record.name, megabytes(record.compressedSize), megabytes(record.uncompressedSize)),
                QStringLiteral("the entry “%1” would expand from %2 to %3, far more than a session holds; the bundle "
                               "is damaged or hostile.")
                    .arg(record.name, megabytes(record.compressedSize), megabytes(record.uncompressedSize)),
                QStringLiteral("ធាតុ “%1” នឹងពង្រីកពី %2 ទៅ %3 ច្រើនជាងសម័យមួយអាចផ្ទុកបាន; បណ្តុំនេះខូច ឬមានគ្រោះថ្នាក់។")
                    .arg(record.name, megabytes(record.compressedSize), megabytes(record.uncompressedSize))));
    }
    if (outOfProportion(decodedTotal, bytes.size()))
        return invalid(L::t(QStringLiteral("번들 %1이 %2로 풀리게 되어 있습니다. 세션이 담을 수 있는 양을 훨씬 넘으므로 "
                                           "손상되었거나 악의적인 번들입니다.")
                                .arg(megabytes(bytes.size()), megabytes(decodedTotal)),
            QStringLiteral("the bundle of %1 would expand to %2, far more than a session holds; it is damaged or hostile.")
                .arg(megabytes(bytes.size()), megabytes(decodedTotal)),
            QStringLiteral("បណ្តុំ %1 នឹងពង្រីកទៅ %2 ច្រើនជាងសម័យមួយអាចផ្ទុកបាន; វាខូច ឬមានគ្រោះថ្នាក់។")
                .arg(megabytes(bytes.size()), megabytes(decodedTotal))));
    if (room && decodedTotal > *room) {
        const auto [needed, available] = sizesApart(decodedTotal, std::max<qint64>(*room, 0));
        return fail(SessionBundleError::unpackFailure(
            L::t(QStringLiteral("공간이 부족합니다. 번들을 풀려면 %1가 필요하지만 %2만 남아 있습니다."),
                QStringLiteral("there is not enough free space: the bundle needs %1 and only %2 are free."),
                QStringLiteral("ទំហំទំនេរមិនគ្រប់គ្រាន់ទេ: បណ្តុំត្រូវការ %1 ប៉ុន្តែនៅសល់តែ %2 ប៉ុណ្ណោះ។"))
                .arg(needed, available)));
    }

    Entries entries;
    for (const Record& record : records) {
        if (const auto bad = requireSignature(bytes, localHeaderSignature, record.localOffset))
            return fail(*bad);
        if (record.localOffset + localHeaderSize > bytes.size())
            return fail(SessionBundleError::damaged(QStringLiteral("local header out of range")));
        const qint64 dataStart = record.localOffset + localHeaderSize + readUInt16LE(bytes, record.localOffset + 26)
            + readUInt16LE(bytes, record.localOffset + 28);
        const qint64 dataEnd = dataStart + record.compressedSize;
        if (dataEnd > bytes.size())
            return fail(SessionBundleError::damaged(QStringLiteral("entry data out of range")));
        if (dataEnd > centralOffset)
            return fail(SessionBundleError::damaged(QStringLiteral("entry data reaches into the central directory")));

        const QByteArrayView data = bytes.sliced(dataStart, record.compressedSize);
        QByteArray contents;
        if (record.method == 8) {
            std::optional<QByteArray> inflated = inflate(data, record.uncompressedSize, &error);
            if (!inflated)
                return fail(error);
            contents = std::move(*inflated);
        } else if (record.method == 0) {
            if (record.compressedSize != record.uncompressedSize)
                return fail(SessionBundleError::damaged(QStringLiteral("stored entry size mismatch")));
            contents = data.toByteArray();
        } else {
            return fail(SessionBundleError::unsupportedCompression(record.method));
        }
        if (crc32(contents) != record.crc)
            return fail(SessionBundleError::damaged(QStringLiteral("CRC mismatch for ") + record.name));
        entries.insert(lastComponent(record.name), std::move(contents));
    }
    return { std::move(entries), std::nullopt };
}

} // namespace StoredZipArchive
