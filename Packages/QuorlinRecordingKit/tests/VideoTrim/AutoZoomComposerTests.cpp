#include "VideoTrim/VideoFixtures.h"

#include <QuorlinRecordingKit/Trim/AutoZoomComposer.h>

#include <HostileFiles.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>

#include <sys/stat.h>

namespace {

using State = AutoZoomComposer::State;

ClickEvent click(double t, double x = 400, double y = 300)
{
    return ClickEvent { t, x, y, true };
}

QList<QPair<double, double>> timesAndZooms(const QList<State>& schedule)
{
    QList<QPair<double, double>> result;
    for (const State& state : schedule)
        result.append({ std::round(state.t * 1000) / 1000, state.zoom });
    return result;
}

const QSizeF render(1280, 720);

} // namespace

TEST(AutoZoomComposer, TheScheduleZoomsInHoldsAndZoomsOut)
{
    const AutoZoomComposer::Options defaults;
    const struct {
        const char* name;
        QList<ClickEvent> clicks;
        double duration;
        QList<QPair<double, double>> expected;
    } cases[] = {
        { "one click", { click(5) }, 20, { { 0, 1 }, { 4.65, 1 }, { 5, 1.8 }, { 6.5, 1.8 }, { 6.85, 1 }, { 20, 1 } } },
        { "a pan within the hold", { click(5), click(6.2) }, 20,
            { { 0, 1 }, { 4.65, 1 }, { 5, 1.8 }, { 6.2, 1.8 }, { 7.7, 1.8 }, { 8.05, 1 }, { 20, 1 } } },
        { "two clusters 1 ms apart", { click(5), click(6.6) }, 20,
            { { 0, 1 }, { 4.65, 1 }, { 5, 1.8 }, { 6.5, 1.8 }, { 6.85, 1 }, { 6.851, 1 }, { 6.852, 1.8 }, { 8.1, 1.8 },
                { 8.45, 1 }, { 20, 1 } } },
        { "a click at the start", { click(0.2) }, 10,
            { { 0, 1 }, { 0.001, 1 }, { 0.2, 1.8 }, { 1.7, 1.8 }, { 2.05, 1 }, { 10, 1 } } },
        { "ends zoomed", { click(5) }, 6, { { 0, 1 }, { 4.65, 1 }, { 5, 1.8 }, { 6, 1.8 } } },
        { "no clicks", {}, 8, { { 0, 1 }, { 8, 1 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(timesAndZooms(AutoZoomComposer::makeSchedule(c.clicks, c.duration, defaults, render)), c.expected);
    }
    // The options' lower bounds: 1.0, 0 and 0 act as 1.01, 0.1 and 0.05.
    const auto bounded = AutoZoomComposer::makeSchedule({ click(5) }, 20, { 1.0, 0, 0 }, render);
    EXPECT_EQ(timesAndZooms(bounded),
        (QList<QPair<double, double>> { { 0, 1 }, { 4.95, 1 }, { 5, 1.01 }, { 5.1, 1.01 }, { 5.15, 1 }, { 20, 1 } }));
}

TEST(AutoZoomComposer, KeyframesCentreTheClickAndReturnToTheFrame)
{
    const auto schedule = AutoZoomComposer::makeSchedule({ click(5, 500, 300) }, 20, {}, render);
    ASSERT_EQ(schedule.size(), 6);
    EXPECT_EQ(schedule[0].center, QPointF(640, 360));
    EXPECT_EQ(schedule[1].center, QPointF(640, 360));
    EXPECT_EQ(schedule[2].center, QPointF(500, 300));
    EXPECT_EQ(schedule[3].center, QPointF(500, 300));
    // Zoomed out, the picture is back in its own frame.
    EXPECT_EQ(schedule[4].center, QPointF(640, 360));
    EXPECT_EQ(AutoZoomComposer::transform(schedule[2], render).map(QPointF(500, 300)), QPointF(640, 360));
    EXPECT_TRUE(AutoZoomComposer::transformAt(schedule, 10, render).isIdentity());
    // Half way up the ramp the map lies half way between the two.
    const QTransform half = AutoZoomComposer::transformAt(schedule, 4.825, render);
    EXPECT_NEAR(half.m11(), 1.4, 1e-9);
    const QPointF mid = half.map(QPointF(500, 300));
    EXPECT_NEAR(mid.x(), (500 + 640) / 2.0, 1e-6);
    EXPECT_NEAR(mid.y(), (300 + 360) / 2.0, 1e-6);
}

TEST(AutoZoomComposer, TheZoomedPictureCoversTheFrameNearEveryCorner)
{
    // Clicks at the four corners and on the edges, each its own cluster: at no time does the map
    // leave part of the frame outside the picture.
    const QList<ClickEvent> clicks { click(1, 3, 4), click(4, 1277, 2), click(7, 1279, 719), click(10, 0, 716),
        click(13, 640, 0), click(16, -40, 900) };
    const auto schedule = AutoZoomComposer::makeSchedule(clicks, 20, {}, render);
    const QRectF frame(QPointF(0, 0), render);
    for (double t = 0; t <= 20; t += 0.01) {
        const QRectF picture = AutoZoomComposer::transformAt(schedule, t, render).mapRect(frame);
        ASSERT_TRUE(picture.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(frame)) << t;
    }
    // Zoomed in on a corner, the corner of the picture lies on the frame's corner.
    const State corner { 5, 1.8, QPointF(3, 4) };
    EXPECT_EQ(AutoZoomComposer::transform(corner, render).map(QPointF(0, 0)), QPointF(0, 0));
    const State opposite { 5, 2, QPointF(1280, 720) };
    EXPECT_EQ(AutoZoomComposer::transform(opposite, render).map(QPointF(1280, 720)), QPointF(1280, 720));
}

TEST(AutoZoomComposer, AnExportWithCornerClicksHasNoBandBeyondThePicture)
{
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("corners.mp4"));
    ASSERT_TRUE(MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("color=c=0xd08030:s=320x240:r=30:d=9"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
        video }));
    ClicksSidecar sidecar;
    sidecar.videoFile = QStringLiteral("corners.mp4");
    sidecar.clicks = { ClickEvent { 1, 2, 2, true }, ClickEvent { 3, 318, 3, true }, ClickEvent { 5, 317, 238, true },
        ClickEvent { 7, 1, 239, true } };
    ASSERT_TRUE(sidecar.save(AutoZoomComposer::sidecarURL(video)));
    const QString output = folder.filePath(QStringLiteral("corners (zoomed).mp4"));
    const auto result = AutoZoomComposer::exportVideo(video, output, {}, std::nullopt);
    ASSERT_FALSE(result.error.has_value()) << result.error->localizedDescription().toStdString();

    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), output, QStringLiteral("-f"),
            QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-") });
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray pixels = process.readAllStandardOutput();
    const int frameBytes = 320 * 240 * 3;
    ASSERT_GT(pixels.size(), frameBytes * 200);
    for (qsizetype frame = 0; frame + frameBytes <= pixels.size(); frame += frameBytes) {
        const auto* p = reinterpret_cast<const uchar*>(pixels.constData()) + frame;
        int dark = 0;
        for (int i = 0; i < 320 * 240; ++i) {
            if (p[i * 3] < 100)
                ++dark;
        }
        ASSERT_EQ(dark, 0) << "frame " << frame / frameBytes;
    }
}

TEST(AutoZoomComposer, TheOutputRateIsTheSourcesButAtLeast24)
{
    const struct {
        double nominal;
        int fps;
    } cases[] = { { 0, 30 }, { 29.97, 30 }, { 12, 24 }, { 60, 60 }, { std::nan(""), 30 } };
    for (const auto& c : cases)
        EXPECT_EQ(AutoZoomComposer::outputFrameRate(c.nominal), c.fps) << c.nominal;
}

TEST(AutoZoomComposer, TheClickedPointIsAtTheCentreWhenZoomedIn)
{
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("dot.mp4"));
    ASSERT_TRUE(MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("color=c=gray:s=320x240:r=30:d=8,drawbox=x=116:y=86:w=8:h=8:color=red:t=fill"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:d=8"),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), video }));
    ClicksSidecar sidecar;
    sidecar.videoFile = QStringLiteral("dot.mp4");
    sidecar.clicks = { ClickEvent { 5, 120, 90, true } };
    ASSERT_TRUE(sidecar.save(AutoZoomComposer::sidecarURL(video)));
    const QString output = folder.filePath(QStringLiteral("dot (trimmed).mp4"));
    const auto result = AutoZoomComposer::exportVideo(video, output, {}, MediaTimeRange::fromSeconds(1, 7));
    ASSERT_FALSE(result.error.has_value()) << result.error->localizedDescription().toStdString();

    // The click at 5 s is at 4 s of the output: frame 120 at 30 fps.
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), output, QStringLiteral("-vf"),
            QStringLiteral("select=eq(n\\,120)"), QStringLiteral("-frames:v"), QStringLiteral("1"),
            QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
            QStringLiteral("-") });
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray pixels = process.readAllStandardOutput();
    ASSERT_EQ(pixels.size(), 320 * 240 * 3);
    double sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const auto* p = reinterpret_cast<const uchar*>(pixels.constData()) + (y * 320 + x) * 3;
            if (p[0] > 160 && p[1] < 90 && p[2] < 90) {
                sumX += x + 0.5;
                sumY += y + 0.5;
                ++count;
            }
        }
    }
    ASSERT_GT(count, 8 * 8 * 1.8); // magnified
    EXPECT_NEAR(sumX / count, 160, 2);
    EXPECT_NEAR(sumY / count, 120, 2);

    const auto probed = MediaProbe::probe(output);
    ASSERT_TRUE(probed.has_value());
    EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1);
    EXPECT_NEAR(MediaProbe::streams(*probed, QStringLiteral("video"))
                    .first()
                    .value(QStringLiteral("duration"))
                    .toString()
                    .toDouble(),
        6.0, 0.05);
}

TEST(AutoZoomComposer, WithoutClicksNothingIsWritten)
{
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("plain.mp4"));
    ASSERT_TRUE(VideoFixtures::makeColourSeconds(video, 0, 160, 120, 2));
    const QString output = folder.filePath(QStringLiteral("plain (trimmed).mp4"));
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    EXPECT_FALSE(AutoZoomComposer::hasSidecar(video));
    auto result = AutoZoomComposer::exportVideo(video, output, {}, std::nullopt);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->kind, AutoZoomComposer::ComposerError::Kind::noClicks);
    // A sidecar with an empty click list counts as none.
    ClicksSidecar empty;
    ASSERT_TRUE(empty.save(AutoZoomComposer::sidecarURL(video)));
    EXPECT_TRUE(AutoZoomComposer::hasSidecar(video));
    result = AutoZoomComposer::exportVideo(video, output, {}, std::nullopt);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->kind, AutoZoomComposer::ComposerError::Kind::noClicks);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("earlier"));
}

TEST(AutoZoomComposer, AStoppedExportLeavesTheFolderAsItWas)
{
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("lesson.mp4"));
    ASSERT_TRUE(VideoFixtures::makeColourSeconds(video, 0, 160, 120, 4));
    ClicksSidecar sidecar;
    sidecar.videoFile = QStringLiteral("lesson.mp4");
    sidecar.clicks = { ClickEvent { 1, 80, 60, true } };
    ASSERT_TRUE(sidecar.save(AutoZoomComposer::sidecarURL(video)));
    const QString output = folder.filePath(QStringLiteral("lesson (trimmed).mp4"));
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    const QStringList before = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    const std::atomic<bool> stop { true };
    std::atomic<double> progress { 0 };
    const auto result = AutoZoomComposer::exportVideo(video, output, {}, std::nullopt, &progress, &stop);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->kind, AutoZoomComposer::ComposerError::Kind::exportFailed);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before)
        << "the half-written temporary file goes";
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("earlier"));
}

TEST(AutoZoomComposer, ASidecarThatIsNotARegularFileCountsAsNoClicksAtOnce)
{
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("lesson.mp4"));
    ASSERT_TRUE(VideoFixtures::makeColourSeconds(video, 0, 160, 120, 2));
    const QString sidecar = AutoZoomComposer::sidecarURL(video);
    ASSERT_EQ(::mkfifo(QFile::encodeName(sidecar).constData(), 0600), 0);
    std::optional<AutoZoomComposer::Result> result;
    EXPECT_TRUE(QuorlinTest::returnsWithin(
        [&] { result = AutoZoomComposer::exportVideo(video, folder.filePath(QStringLiteral("out.mp4")), {}, std::nullopt); },
        sidecar));
    ASSERT_TRUE(result && result->error.has_value());
    EXPECT_EQ(result->error->kind, AutoZoomComposer::ComposerError::Kind::noClicks);
}
