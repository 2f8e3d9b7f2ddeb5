#include "Bundles/ZipFixtures.h"

#include <QuorlinLectureKit/Bundles/StoredZipArchive.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <PeakMemory.h>

using namespace ZipFixtures;

namespace {

// The CRC-32 as the ZIP note defines it, bit by bit.
quint32 crcBitByBit(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

class StoredZipArchiveTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A stored archive of our own writer, for patching.
    QByteArray written(const QList<StoredZipArchive::File>& files)
    {
        const QString file = path(QStringLiteral("base-%1.zip").arg(++count_));
        EXPECT_FALSE(StoredZipArchive::write(files, file));
        return readAll(file);
    }

    StoredZipArchive::ReadResult readBytes(const QByteArray& bytes)
    {
        const QString file = path(QStringLiteral("patched-%1.zip").arg(++count_));
        EXPECT_TRUE(writeAll(file, bytes));
        return StoredZipArchive::readEntries(file);
    }

    QTemporaryDir dir_;
    int count_ = 0;
};

TEST_F(StoredZipArchiveTest, CrcIsTheBitByBitDefinition)
{
    QByteArray random(100000, Qt::Uninitialized);
    for (char& byte : random)
        byte = char(QRandomGenerator::global()->bounded(256));
    for (const QByteArray& bytes : { QByteArray(), QByteArray("123456789"), random }) {
        EXPECT_EQ(StoredZipArchive::crc32(bytes), crcBitByBit(bytes));
    }
    EXPECT_EQ(StoredZipArchive::crc32(QByteArray("123456789")), 0xCBF43926u);
}

TEST_F(StoredZipArchiveTest, DOSTimestamps)
{
    const struct {
        QDateTime moment;
        quint16 time, date;
    } cases[] = {
        { QDateTime(QDate(2025, 1, 9), QTime(14, 37, 59)), 29885, 23081 },
        { QDateTime(QDate(1975, 6, 1), QTime(0, 0, 1)), 0, 0 * 512 + 6 * 32 + 1 },
        { QDateTime(QDate(2200, 12, 31), QTime(23, 59, 58)), 23 * 2048 + 59 * 32 + 29, 127 * 512 + 12 * 32 + 31 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StoredZipArchive::dosTimestamp(c.moment), (StoredZipArchive::DOSTimestamp { c.time, c.date }))
            << c.moment.toString().toStdString();
    }
}

TEST_F(StoredZipArchiveTest, EmptyArchiveIsAnEndRecordOnly)
{
    ASSERT_FALSE(StoredZipArchive::write({}, path("empty.zip")));
    EXPECT_EQ(readAll(path("empty.zip")).size(), 22);
    const auto read = StoredZipArchive::readEntries(path("empty.zip"));
    EXPECT_FALSE(read.error);
    EXPECT_TRUE(read.entries.isEmpty());
    EXPECT_EQ(python("import zipfile,sys; print(len(zipfile.ZipFile(sys.argv[1]).infolist()))", { path("empty.zip") }),
        QByteArray("0\n"));
}

TEST_F(StoredZipArchiveTest, WrittenArchiveReadsBackHereAndInPython)
{
    QByteArray binary(70000, Qt::Uninitialized);
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7 + 3);
    const QList<StoredZipArchive::File> files { { "session.json", "{\"a\":1}" }, { "audio.m4a", binary },
        { QString::fromUtf8("노트/메모.txt"), QByteArray("안녕") }, { "empty.txt", {} } };
    const QString file = path("round.zip");
    ASSERT_FALSE(StoredZipArchive::write(files, file, StoredZipArchive::DOSTimestamp { 29885, 23081 }));

    const auto read = StoredZipArchive::readEntries(file);
    ASSERT_FALSE(read.error) << read.error->localizedDescription().toStdString();
    EXPECT_EQ(read.entries.size(), 4);
    EXPECT_EQ(read.entries.value("audio.m4a"), binary);
    EXPECT_EQ(read.entries.value(QString::fromUtf8("메모.txt")), QByteArray("안녕"));
    EXPECT_EQ(read.entries.value("empty.txt"), QByteArray());

    const auto report = python(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    print(i.filename, i.extract_version, i.create_version, hex(i.flag_bits), i.compress_type, i.date_time, len(z.read(i)))
)",
        { file });
    ASSERT_TRUE(report);
    EXPECT_EQ(QString::fromUtf8(*report),
        QString::fromUtf8("session.json 20 20 0x800 0 (2025, 1, 9, 14, 37, 58) 7\n"
                          "audio.m4a 20 20 0x800 0 (2025, 1, 9, 14, 37, 58) 70000\n"
                          "노트/메모.txt 20 20 0x800 0 (2025, 1, 9, 14, 37, 58) 6\n"
                          "empty.txt 20 20 0x800 0 (2025, 1, 9, 14, 37, 58) 0\n"));
    const QByteArray bytes = readAll(file);
    EXPECT_EQ(u16(bytes, 10), 29885);
    EXPECT_EQ(u16(bytes, 12), 23081);
}

TEST_F(StoredZipArchiveTest, WriterKeepsTheOldFileWhenItRefuses)
{
    ASSERT_TRUE(writeAll(path("old.zip"), "old"));
    const auto error = StoredZipArchive::write({ { QString(70000, QLatin1Char('n')), "x" } }, path("old.zip"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), "Bundle packaging failed: the session is too large for one bundle");
    EXPECT_EQ(readAll(path("old.zip")), QByteArray("old"));
    const auto lone = StoredZipArchive::write({ { QString(QChar(0xD800)), "x" } }, path("old.zip"));
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->payload, QStringLiteral("the file name “%1” cannot go into a bundle").arg(QChar(0xD800)));
}

TEST_F(StoredZipArchiveTest, ReadsForeignArchivesWithDeflateFoldersAndComment)
{
    const QString file = path("foreign.zip");
    ASSERT_TRUE(python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('a/', b'')
    z.writestr('a/session.json', b'first' * 1000)
    z.writestr('b/deep/session.json', b'second' * 1000)
    z.writestr('zero.txt', b'')
    z.writestr(zipfile.ZipInfo('plain.txt'), b'plain')
    z.comment = b'c' * 65535
)",
        { file }));
    const auto read = StoredZipArchive::readEntries(file);
    ASSERT_FALSE(read.error) << read.error->localizedDescription().toStdString();
    EXPECT_EQ(read.entries.keys().size(), 3);
    EXPECT_EQ(read.entries.value("session.json"), QByteArray("second").repeated(1000));
    EXPECT_EQ(read.entries.value("zero.txt"), QByteArray());
    EXPECT_EQ(read.entries.value("plain.txt"), QByteArray("plain"));
}

TEST_F(StoredZipArchiveTest, DamagedArchivesFailWithTheirReason)
{
    const QByteArray base = written({ { "session.json", "{\"title\":\"x\"}" }, { "manifest.json", "{}" } });
    const qsizetype central = centralDirectory(base);
    const struct {
        const char* what;
        std::function<void(QByteArray&)> patch;
        QString description;
        QString detail; // what the log says broke; empty when the description names it
    } cases[] = {
        { "flipped data byte", [](QByteArray& z) { z[30 + 12] = char(z[30 + 12] ^ 1); },
            "Invalid session bundle: the file is not a session bundle or is damaged", "CRC mismatch for session.json" },
        { "21 bytes", [](QByteArray& z) { z = QByteArray(21, 0); }, "Invalid session bundle: the file is not a session bundle or is damaged", "file too small" },
        { "22 bytes, no end record", [](QByteArray& z) { z = QByteArray(22, 0); },
            "Invalid session bundle: the file is not a session bundle or is damaged", "missing end of central directory" },
        { "stored size mismatch", [&](QByteArray& z) { put32(z, central + 24, 3); },
            "Invalid session bundle: the file is not a session bundle or is damaged", "stored entry size mismatch" },
        { "encrypted directory entry",
            [&](QByteArray& z) {
                put16(z, central + 8, 0x0801);
                z[central + 46 + 11] = '/';
            },
            "Invalid session bundle: it holds encrypted files, which cannot be opened", {} },
        { "method 12", [&](QByteArray& z) { put16(z, central + 10, 12); }, "Unsupported ZIP compression method: 12", {} },
        { "central directory past the end", [&](QByteArray& z) { put32(z, endRecord(z) + 12, 100000); },
            "Invalid session bundle: the file is not a session bundle or is damaged", "central directory out of range" },
        { "bad local signature", [](QByteArray& z) { z[0] = 'X'; }, "Invalid session bundle: the file is not a session bundle or is damaged", "bad ZIP signature at 0" },
        { "data reaching into the central directory",
            [&](QByteArray& z) {
                const qsizetype second = u32(z, central + 46 + 12 + 42);
                const quint32 size = quint32(central - second - 30 - 13 + 8);
                put32(z, central + 46 + 12 + 20, size);
                put32(z, central + 46 + 12 + 24, size);
            },
            "Invalid session bundle: the file is not a session bundle or is damaged", "entry data reaches into the central directory" },
        { "more entries than the directory holds", [&](QByteArray& z) { put16(z, endRecord(z) + 10, 3); },
            "Invalid session bundle: the file is not a session bundle or is damaged", "central directory too small for 3 entries" },
        { "entry over 1 GiB",
            [&](QByteArray& z) {
                put32(z, central + 20, (1u << 30) + 1);
                put32(z, central + 24, (1u << 30) + 1);
            },
            "Invalid session bundle: the entry “session.json” is larger than 1 GB", {} },
        { "unix symbolic link",
            [&](QByteArray& z) {
                put16(z, central + 4, 3 << 8 | 20);
                put32(z, central + 38, 0120777u << 16);
            },
            "Invalid session bundle: it holds links to other files, which cannot be opened", {} },
    };
    for (const auto& c : cases) {
        QByteArray bytes = base;
        c.patch(bytes);
        const auto read = readBytes(bytes);
        ASSERT_TRUE(read.error) << c.what;
        EXPECT_EQ(read.error->localizedDescription().toStdString(), c.description.toStdString()) << c.what;
        EXPECT_EQ(read.error->detail.toStdString(), c.detail.toStdString()) << c.what;
        EXPECT_TRUE(read.entries.isEmpty()) << c.what;
    }
}

TEST_F(StoredZipArchiveTest, UnsafeNamesRefuseTheArchive)
{
    // Names of equal length replace "xxxxxxxxxx" in both headers.
    const QByteArray names[] = { QByteArray("../../x.js"), QByteArray("/etc/x.jsn"), QByteArray("\\etc\\x.jsn"),
        QByteArray("C:x.jsonnn"), QByteArray("a\\..\\x.jsn"), QByteArray("a\0b.jsonnn", 10), QByteArray("a/../x.jsn") };
    const QByteArray base = written({ { "xxxxxxxxxx", "data" } });
    for (const QByteArray& name : names) {
        ASSERT_EQ(name.size(), 10);
        QByteArray bytes = base;
        bytes.replace(30, 10, name);
        bytes.replace(centralDirectory(bytes) + 46, 10, name);
        const auto read = readBytes(bytes);
        ASSERT_TRUE(read.error) << name.toStdString();
        EXPECT_EQ(read.error->localizedDescription(),
            "Invalid session bundle: a file in it has a name that would write outside its folder")
            << name.toStdString();
    }
}

TEST_F(StoredZipArchiveTest, DeflateStopsAtTheDeclaredSize)
{
    const QString file = path("bomb.zip");
    ASSERT_TRUE(python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('session.json', b'\0' * (5 * 1024 * 1024))
    z.writestr('short.json', b'abc' * 100)
)",
        { file }));
    QByteArray bytes = readAll(file);
    const qsizetype central = centralDirectory(bytes);
    put32(bytes, central + 24, 100);
    auto read = readBytes(bytes);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->localizedDescription(),
        "Bundle unpacking failed: the file is not a session bundle or is damaged");
    EXPECT_EQ(read.error->detail, "deflate decoded more than 100 bytes");

    // Fewer bytes than declared.
    bytes = readAll(file);
    const qsizetype second = central + 46 + 12;
    put32(bytes, second + 24, 301);
    read = readBytes(bytes);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->detail, "deflate decoded 300 of 301 bytes");

    SessionBundleError error;
    EXPECT_FALSE(StoredZipArchive::inflate(QByteArrayView(), 5, &error));
    EXPECT_EQ(error.detail, "empty deflate payload");
    EXPECT_EQ(StoredZipArchive::inflate(QByteArrayView("junk"), 0, &error), QByteArray());
}

TEST_F(StoredZipArchiveTest, MoreThanAThousandEntriesAreRefused)
{
    const QString file = path("many.zip");
    ASSERT_TRUE(python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for n in range(1001):
        z.writestr('e%d' % n, b'')
)",
        { file }));
    const auto read = StoredZipArchive::readEntries(file);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->localizedDescription().toStdString(), "Invalid session bundle: it holds too many files (1001)");
}

TEST_F(StoredZipArchiveTest, ArchivesOverTwoGiBInAllAreRefusedBeforeDecoding)
{
    const QString file = path("large.zip");
    ASSERT_TRUE(python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for n in range(3):
        z.writestr('e%d.bin' % n, b'\0' * 1000)
)",
        { file }));
    QByteArray bytes = readAll(file);
    qsizetype record = centralDirectory(bytes);
    for (int n = 0; n < 3; ++n, record += 46 + 6)
        put32(bytes, record + 24, 0x30000000);
    const auto read = readBytes(bytes);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->localizedDescription(), "Invalid session bundle: it would unpack to more than 2 GB");
}

TEST_F(StoredZipArchiveTest, SizesOutOfAllProportionToWhatIsStoredAreRefusedBeforeDecoding)
{
    // Made by another ZIP writer, then given the sizes a hostile archive claims.
    const QString bomb = path("bomb.quorlinsession");
    const QString many = path("many.zip");
    const QString real = path("real.zip");
    ASSERT_TRUE(python(R"(
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('session.json', b'{}', zipfile.ZIP_DEFLATED)
    z.writestr('audio.m4a', b'\0' * (1 << 20), zipfile.ZIP_DEFLATED)
    z.writestr('thumbnail.png', os.urandom(1 << 20))
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:
    for n in range(25):
        z.writestr('part%d.json' % n, b'\0' * (8 << 20))
with zipfile.ZipFile(sys.argv[3], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('audio.m4a', os.urandom(3 << 20))
    z.writestr('session.json', b'{"events":[]}' + b' ' * (6 << 20))
)",
        { bomb, many, real }));
    // The 1 MB bundle whose audio says it is 1 GiB (within the limit of an entry).
    QByteArray bytes = readAll(bomb);
    ASSERT_GT(bytes.size(), 1 << 20);
    const qsizetype audioRecord = centralDirectory(bytes) + 46 + QByteArray("session.json").size();
    ASSERT_EQ(bytes.mid(audioRecord + 46, 9), "audio.m4a");
    put32(bytes, audioRecord + 24, quint32(StoredZipArchive::maximumEntrySize));
    ASSERT_TRUE(writeAll(bomb, bytes));

    const struct Case {
        const char* name;
        QString path;
        QString error; // part of the refusal; empty: read
    } cases[] = {
        { "1 MB expanding to a 1 GiB audio entry", bomb,
            "Invalid session bundle: the entry “audio.m4a” would expand from 1 KB to 1 GB, far more than a "
            "session holds; the bundle is damaged or hostile." },
        { "25 entries of 8 MiB from a few kilobytes", many, " would expand to 200 MB, far more than a session holds" },
        { "sound and a session as recorded", real, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 peakBefore = QuorlinTest::peakResidentBytes();
        QElapsedTimer timer;
        timer.start();
        const auto read = StoredZipArchive::readEntries(c.path);
        if (c.error.isEmpty()) {
            EXPECT_FALSE(read.error) << read.error->localizedDescription().toStdString();
            EXPECT_EQ(read.entries.size(), 2);
            continue;
        }
        // Nothing was decoded: the refusal is quick and sets nothing aside.
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_LT(QuorlinTest::peakResidentBytes() - peakBefore, 64LL * 1024 * 1024);
        ASSERT_TRUE(read.error);
        EXPECT_TRUE(read.error->localizedDescription().startsWith("Invalid session bundle: "));
        EXPECT_TRUE(read.error->localizedDescription().contains(c.error))
            << read.error->localizedDescription().toStdString();
        EXPECT_TRUE(read.entries.isEmpty());
    }
}

TEST_F(StoredZipArchiveTest, EntriesLargerThanTheRoomGivenAreRefusedBeforeDecoding)
{
    const QByteArray audio(3 << 20, 'a');
    const QByteArray archive = written({ { "audio.m4a", audio }, { "session.json", "{}" } });
    const qint64 needed = audio.size() + 2;
    const struct {
        qint64 room;
        bool reads;
        const char* refusal;
    } cases[] = { { needed, true, nullptr },
        // One byte short: sizes that round alike are told exactly.
        { needed - 1, false, "there is not enough free space: the bundle needs 3145730 bytes and only 3145729 bytes are free." },
        { 0, false, "there is not enough free space: the bundle needs 3 MB and only 0 bytes are free." } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        const auto read = StoredZipArchive::readEntries(QByteArrayView(archive), c.room);
        EXPECT_EQ(!read.error, c.reads);
        if (!c.reads) {
            EXPECT_EQ(read.error->kind, SessionBundleError::Kind::unpackFailure);
            EXPECT_EQ(read.error->payload.toStdString(), c.refusal);
        }
    }
}

} // namespace
