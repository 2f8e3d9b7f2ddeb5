// The platform's readers of outside files among files that are not what their names say: each
// returns at once without a result, and none opens anything but a regular file.
#include "Documents/FfmpegVideoPosterReader.h"
#include "Documents/HeifImageReader.h"
#include "Documents/PopplerPdfDocument.h"
#include "Media/AudioFileReader.h"
#include "Media/LinuxVideoFrameReader.h"
#include "Platform/RegularFileDescriptor.h"

#include <HostileFiles.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

TEST(HostileFiles, EveryPlatformReaderRefusesWhatIsNotARegularFileAtOnce)
{
    struct Reader {
        const char* name;
        const char* extension;
        // True when the reader gave a result.
        std::function<bool(const QString&)> read;
    };
    const Reader readers[] = {
        { "audio", "m4a", [](const QString& p) { return AudioFileReader::open(p).reader != nullptr; } },
        { "video frame", "mp4",
            [](const QString& p) { return LinuxVideoFrameReader().frameAt(p, 0, QSize(64, 64)).has_value(); } },
        { "video poster", "mov",
            [](const QString& p) {
                return !FfmpegVideoPosterReader().posterImage(p, QSize(64, 64), std::chrono::seconds(20), {}).isNull();
            } },
        { "pdf", "pdf",
            [](const QString& p) {
                PdfDocument::OpenStatus status = PdfDocument::OpenStatus::opened;
                return PopplerPdfDocument::open(p, &status) != nullptr;
            } },
        { "heif", "heic", [](const QString& p) { return !HeifImageReader::read(p, 4096).isNull(); } },
        // A huge file is a regular file: the descriptor opens it (its readers bound sizes).
        { "descriptor", "bin",
            [](const QString& p) { return RegularFileDescriptor::open(p).isOpen() && QFile(p).size() < 1024; } },
    };
    for (const QuorlinTest::HostileFile& hostile : QuorlinTest::hostileFiles(64LL * 1024 * 1024)) {
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(hostile.name) + " read as " + reader.name);
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString path = dir.filePath(QStringLiteral("lesson.") + QLatin1String(reader.extension));
            ASSERT_TRUE(hostile.make(path));
            bool gave = true;
            EXPECT_TRUE(QuorlinTest::returnsWithin([&] { gave = reader.read(path); }, path)) << "the reader waited";
            EXPECT_FALSE(gave);
        }
    }
}

TEST(HostileFiles, TheCheckedDescriptorIsWhatALibraryOpensByName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("checked");
    file.close();
    const RegularFileDescriptor opened = RegularFileDescriptor::open(path);
    ASSERT_TRUE(opened.isOpen());
    // The name goes to something else meanwhile: the descriptor's name still reaches the file.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QFile again(QString::fromLatin1(opened.procPath()));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("checked"));
}
