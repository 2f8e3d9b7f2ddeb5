#include <QuorlinRecordingKit/Recorder/RecordingPlanner.h>

#include <gtest/gtest.h>

using namespace RecordingPlanner;

TEST(RecordingPlanner, OutputSizesStayWithinTheCapAndTheMacroblockBudget)
{
    struct Case {
        int width, height;
        RecordingResolutionCap cap;
        int expectedWidth, expectedHeight;
    } cases[] = {
        { 3024, 1964, RecordingResolutionCap::qhd2k, 2560, 1648 },
        { 3024, 1964, RecordingResolutionCap::native, 3024, 1952 },
        { 3000, 3000, RecordingResolutionCap::qhd2k, 2256, 2256 },
        { 7680, 4320, RecordingResolutionCap::native, 6016, 3376 },
        { 1920, 1080, RecordingResolutionCap::fullHD, 1920, 1072 },
        { 1920, 1080, RecordingResolutionCap::hd, 1280, 720 },
        { 1080, 1920, RecordingResolutionCap::fullHD, 1072, 1920 },
        { 1, 1, RecordingResolutionCap::native, 16, 16 },
        { 20, 4000, RecordingResolutionCap::hd, 16, 1280 },
        { 1280, 720, RecordingResolutionCap::uhd4k, 1280, 720 },
        { 5120, 2880, RecordingResolutionCap::native, 5120, 2880 },
    };
    for (const Case& c : cases) {
        for (RecordingFrameRate rate : { RecordingFrameRate::fps15, RecordingFrameRate::fps60 }) {
            const QSize size = plannedOutputDimensions(c.width, c.height, c.cap, rate);
            EXPECT_EQ(size, QSize(c.expectedWidth, c.expectedHeight)) << c.width << "x" << c.height;
            EXPECT_LE((size.width() / 16) * (size.height() / 16), maxMacroblocks(c.cap));
        }
    }
}

TEST(RecordingPlanner, BitRatesFollowTheFrameRateAboveThirtySix)
{
    EXPECT_EQ(h264BitRate(1920, 1072, 30), 7409663); // just under 3.6 x the pixels
    EXPECT_EQ(h264BitRate(640, 480, 15), 2000000);
    EXPECT_EQ(h264BitRate(2, 2, 60), 2000000);
    EXPECT_EQ(h264BitRate(1920, 1080, 60), 12441600);
    for (int rate : { 15, 24, 25, 30 })
        EXPECT_EQ(h264BitRate(2560, 1648, rate), h264BitRate(2560, 1648, 15));
    const VideoEncodingPlan plan = h264EncodingPlan(1920, 1080, RecordingResolutionCap::qhd2k, 30);
    EXPECT_EQ(plan, (VideoEncodingPlan { 1920, 1072, 7409663, 30 }));
}

TEST(RecordingPlanner, RegionsSnapOutwardToEvenPixels)
{
    const QRectF bounds(0, 0, 1000, 800);
    const auto plan = pixelAlignedSourceRect(QRectF(10.4, 5, 101.3, 50), 2.0, bounds);
    ASSERT_TRUE(plan);
    EXPECT_DOUBLE_EQ(plan->rect.x() * 2, 20);
    EXPECT_EQ(plan->pixelWidth, 204);
    EXPECT_EQ(plan->pixelHeight % 2, 0);

    // An odd width at the right edge shrinks instead of leaving the display.
    const auto edge = pixelAlignedSourceRect(QRectF(0, 0, 999, 10), 1.0, QRectF(0, 0, 999, 10));
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->pixelWidth, 998);

    // Narrower than a pixel still gives 2; outside the display gives nothing.
    const auto thin = pixelAlignedSourceRect(QRectF(5, 5, 0.2, 0.2), 1.0, bounds);
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->pixelWidth, 2);
    EXPECT_EQ(thin->pixelHeight, 2);
    EXPECT_FALSE(pixelAlignedSourceRect(QRectF(2000, 0, 10, 10), 1.0, bounds));
    // Partly outside: clipped.
    const auto clipped = pixelAlignedSourceRect(QRectF(900, 700, 300, 300), 1.0, bounds);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->pixelWidth, 100);
    EXPECT_EQ(clipped->pixelHeight, 100);
}

TEST(RecordingPlanner, AudioSettingsAreMonoOrStereoAac)
{
    EXPECT_EQ(audioOutputSettings(44100, 1), (AudioOutputSettings { 44100, 1, 128000 }));
    EXPECT_EQ(audioOutputSettings(48000, 6).channels, 2);
    EXPECT_EQ(audioOutputSettings(48000, 0).channels, 1);
}
