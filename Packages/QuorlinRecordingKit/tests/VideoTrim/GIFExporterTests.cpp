#include "VideoTrim/VideoFixtures.h"

#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinRecordingKit/Trim/GIFExporter.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingTrimmer.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

#include <gif_lib.h>

#include <gtest/gtest.h>

namespace {

struct GifFacts {
    int frames = 0;
    int width = 0;
    int height = 0;
    int loopCount = -1; // -1: no NETSCAPE2.0 block
    QList<int> delays;
};

// Reads the file back through giflib.
std::optional<GifFacts> readGif(const QString& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif)
        return std::nullopt;
    std::optional<GifFacts> facts;
    if (DGifSlurp(gif) == GIF_OK) {
        facts = GifFacts {};
        facts->frames = gif->ImageCount;
        facts->width = gif->SWidth;
        facts->height = gif->SHeight;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            for (int b = 0; b < image.ExtensionBlockCount; ++b) {
                const ExtensionBlock& block = image.ExtensionBlocks[b];
                if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
                    && std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && b + 1 < image.ExtensionBlockCount) {
                    const ExtensionBlock& data = image.ExtensionBlocks[b + 1];
                    if (data.ByteCount >= 3 && data.Bytes[0] == 1)
                        facts->loopCount = data.Bytes[1] | (data.Bytes[2] << 8);
                }
            }
            GraphicsControlBlock control;
            if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK)
                facts->delays.append(control.DelayTime);
        }
    }
    DGifCloseFile(gif, &error);
    return facts;
}

} // namespace

TEST(GIFExporter, SizesCountsAndDelaysFollowTheOptions)
{
    EXPECT_EQ(GIFExporter::frameCount(5, 12), 60);
    EXPECT_EQ(GIFExporter::frameCount(2.99, 12), 35);
    EXPECT_EQ(GIFExporter::frameCount(0.05, 12), 1);
    EXPECT_EQ(GIFExporter::scaledSize({ 1920, 1080 }, 720), QSize(720, 405));
    EXPECT_EQ(GIFExporter::scaledSize({ 640, 360 }, 720), QSize(640, 360));
    EXPECT_EQ(GIFExporter::scaledSize({ 1001, 333 }, 500), QSize(500, 166));
    // A frame's delay: its start and end rounded to hundredths, apart.
    const struct {
        double from;
        double until;
        int delay;
    } delays[] = { { 0, 1.0 / 12, 8 }, { 1.0 / 12, 2.0 / 12, 9 }, { 2.0 / 12, 3.0 / 12, 8 }, { 0, 0.2, 20 },
        { 1.0 / 30, 2.0 / 30, 4 }, { 0, 0.05, 5 }, { 8.5, 8.7, 20 }, { 1, 1, 1 } };
    for (const auto& d : delays)
        EXPECT_EQ(GIFExporter::delayCentiseconds(d.from, d.until), d.delay) << d.from << " to " << d.until;
}

TEST(GIFExporter, WritesALoopingGifOfTheKeptStretches)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("wide.mp4"));
    ASSERT_TRUE(MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=s=1920x1080:r=30:d=6"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
        source }));
    const struct {
        QList<MediaTimeRange> ranges;
        int frames;
    } cases[] = {
        { { MediaTimeRange::fromSeconds(0, 5) }, 60 },
        { { MediaTimeRange::fromSeconds(3, 4), MediaTimeRange::fromSeconds(0.5, 2.49) }, 35 },
        { { MediaTimeRange::fromSeconds(1, 1.05) }, 1 },
    };
    const QString output = folder.filePath(QStringLiteral("wide.gif"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const auto composition = RecordingTrimmer::makeComposition(source, c.ranges);
        ASSERT_TRUE(composition.has_value());
        std::atomic<double> progress { 0 };
        const GIFExporter::Result result = GIFExporter::exportComposition(*composition, output, {}, &progress);
        ASSERT_FALSE(result.error.has_value()) << result.error->localizedDescription().toStdString();
        const std::optional<GifFacts> facts = readGif(output);
        ASSERT_TRUE(facts.has_value());
        EXPECT_EQ(facts->frames, c.frames);
        EXPECT_EQ(facts->width, 720);
        EXPECT_EQ(facts->height, 405);
        EXPECT_EQ(facts->loopCount, 0);
        // 1/12 s is 8 1/3 hundredths: the delays are 8 or 9.
        for (int delay : facts->delays)
            EXPECT_TRUE(delay == 8 || delay == 9) << delay;
        EXPECT_DOUBLE_EQ(progress.load(), 1.0);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // source and GIF only
}

TEST(GIFExporter, FramesShowTheEditInItsOrder)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("colours.mp4"));
    ASSERT_TRUE(VideoFixtures::makeColourSeconds(source, 0));
    const auto composition = RecordingTrimmer::makeComposition(
        source, { MediaTimeRange::fromSeconds(5, 6), MediaTimeRange::fromSeconds(1, 2) });
    ASSERT_TRUE(composition.has_value());
    const QString output = folder.filePath(QStringLiteral("colours.gif"));
    GIFExporter::Options options;
    options.fps = 2;
    ASSERT_FALSE(GIFExporter::exportComposition(*composition, output, options).error.has_value());
    // Frame i at i/2 s of the edit: seconds 5, 5, 1, 1 of the source.
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), output, QStringLiteral("-vf"),
            QStringLiteral("scale=1:1"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
            QStringLiteral("rgb24"), QStringLiteral("-") });
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray pixels = process.readAllStandardOutput();
    ASSERT_EQ(pixels.size(), 4 * 3);
    const int seconds[] = { 5, 5, 1, 1 };
    for (int i = 0; i < 4; ++i) {
        const QColor shown(quint8(pixels[i * 3]), quint8(pixels[i * 3 + 1]), quint8(pixels[i * 3 + 2]));
        EXPECT_TRUE(VideoFixtures::near(shown, VideoFixtures::secondColour(seconds[i]), 24))
            << i << " " << shown.name().toStdString();
    }
}

TEST(GIFExporter, AnUnreadableSourceFailsAndLeavesTheEarlierGif)
{
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("notes.gif"));
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    const QString text = folder.filePath(QStringLiteral("notes.mp4"));
    QFile fake(text);
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a movie");
    fake.close();
    const GIFExporter::Result result = GIFExporter::exportFile(text, output, {});
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->kind, GIFExporter::ExportError::Kind::invalidAsset);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("earlier"));
}

TEST(GIFExporter, TheGifIsNamedAfterTheSourceInTheCaptureFolder)
{
    QTemporaryDir downloads;
    CaptureStorage::setLocationsProvider([&] { return CaptureStorage::Locations { downloads.path(), {} }; });
    EXPECT_EQ(GIFExporter::defaultOutputURL(QStringLiteral("/elsewhere/Lesson.mp4")),
        QDir(QFileInfo(downloads.path()).canonicalFilePath()).filePath(QStringLiteral("Lesson.gif")));
    CaptureStorage::setLocationsProvider({});
}

// GIF keeps delays in hundredths of a second: at 12 fps a frame is 8 1/3 of them. The GIF read
// back lasts as long as its frames at the rate asked for (to the hundredth), within one frame of
// the selection, and each frame stays within a hundredth of 1 / fps.
TEST(GIFExporter, TheGifLastsAsLongAsItsSelection)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("clock.mp4"));
    ASSERT_TRUE(MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=s=160x90:r=30:d=10"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
        source }));
    const struct {
        double start;
        double seconds;
        int fps;
    } cases[] = { { 0.5, 8.7, 12 }, { 0, 5, 12 }, { 1, 2.99, 12 }, { 0, 3.3, 30 }, { 2, 4.1, 7 }, { 0, 6.05, 15 },
        { 0.2, 1, 5 }, { 3, 0.05, 12 }, { 0, 9.99, 24 } };
    const QString output = folder.filePath(QStringLiteral("clock.gif"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.fps << " fps");
        GIFExporter::Options options;
        options.fps = c.fps;
        options.timeRange = MediaTimeRange::fromSeconds(c.start, c.start + c.seconds);
        ASSERT_FALSE(GIFExporter::exportFile(source, output, options).error.has_value());
        const std::optional<GifFacts> facts = readGif(output);
        ASSERT_TRUE(facts.has_value());
        EXPECT_EQ(facts->frames, GIFExporter::frameCount(c.seconds, c.fps));
        int total = 0;
        for (int delay : facts->delays) {
            total += delay;
            EXPECT_NEAR(delay, 100.0 / c.fps, 1.0);
        }
        EXPECT_EQ(total, std::lround(100.0 * facts->frames / c.fps));
        EXPECT_NEAR(total / 100.0, c.seconds, 1.0 / c.fps);
        // And as a player reads it.
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"),
                output });
        ASSERT_TRUE(probe.waitForFinished(60000));
        bool ok = false;
        const double probed = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
        ASSERT_TRUE(ok);
        EXPECT_NEAR(probed, total / 100.0, 0.011);
    }
}
