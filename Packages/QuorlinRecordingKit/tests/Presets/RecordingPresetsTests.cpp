#include <QuorlinRecordingKit/Presets/RecordingFrameRate.h>
#include <QuorlinRecordingKit/Presets/RecordingResolutionCap.h>
#include <QuorlinRecordingKit/Presets/VoiceRecordingQuality.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include <gtest/gtest.h>

TEST(RecordingPresets, FrameRatesAreTheirFramesPerSecond)
{
    const QList<int> rates { 15, 24, 25, 30, 60 };
    const QList<RecordingFrameRate> cases = allCases<RecordingFrameRate>();
    ASSERT_EQ(cases.size(), rates.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rawValue(cases.at(i)), rates.at(i));
        EXPECT_EQ(recordingFrameRateFromRawValue(rates.at(i)), cases.at(i));
    }
    EXPECT_FALSE(recordingFrameRateFromRawValue(50));
    EXPECT_EQ(displayName(RecordingFrameRate::fps30), QStringLiteral("30 FPS"));
}

TEST(RecordingPresets, ResolutionCapsMatchTheirRawValuesExactly)
{
    struct Case {
        RecordingResolutionCap cap;
        const char* raw;
        std::optional<int> longEdge;
        int macroblocks;
    };
    const Case cases[] = {
        { RecordingResolutionCap::native, "native", std::nullopt, 80640 },
        { RecordingResolutionCap::uhd5k, "uhd5k", 5120, 80640 },
        { RecordingResolutionCap::uhd4k, "uhd4k", 3840, 45360 },
        { RecordingResolutionCap::qhd2k, "qhd2k", 2560, 20160 },
        { RecordingResolutionCap::fullHD, "fullHD", 1920, 11424 },
        { RecordingResolutionCap::hd, "hd", 1280, 5040 },
    };
    QList<RecordingResolutionCap> order;
    for (const Case& c : cases) {
        order.append(c.cap);
        EXPECT_EQ(rawValue(c.cap), QLatin1String(c.raw));
        EXPECT_EQ(fromRawValue<RecordingResolutionCap>(QLatin1String(c.raw)), c.cap);
        EXPECT_EQ(maxLongEdge(c.cap), c.longEdge);
        EXPECT_EQ(maxMacroblocks(c.cap), c.macroblocks);
    }
    EXPECT_EQ(allCases<RecordingResolutionCap>(), order);
    EXPECT_FALSE(fromRawValue<RecordingResolutionCap>(QStringLiteral("QHD2K")));
    EXPECT_FALSE(fromRawValue<RecordingResolutionCap>(QStringLiteral("4k")));
}

TEST(RecordingPresets, VoiceQualitiesStepBy64Kilobits)
{
    struct Case {
        VoiceRecordingQuality quality;
        double sampleRate;
        const char* shortText;
        const char* detail;
    };
    const Case cases[] = {
        { VoiceRecordingQuality::compact, 32000, "64K", "AAC 64kbps" },
        { VoiceRecordingQuality::standard, 44100, "128K", "AAC 128kbps" },
        { VoiceRecordingQuality::high, 48000, "192K", "AAC 192kbps" },
        { VoiceRecordingQuality::studio, 48000, "256K", "AAC 256kbps" },
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(sampleRate(c.quality), c.sampleRate);
        EXPECT_EQ(shortLabel(c.quality), QLatin1String(c.shortText));
        EXPECT_EQ(detailLabel(c.quality), QLatin1String(c.detail));
        EXPECT_EQ(fromRawValue<VoiceRecordingQuality>(rawValue(c.quality)), c.quality);
    }
    EXPECT_EQ(bitRate(VoiceRecordingQuality::studio), 256000);
}

TEST(RecordingPresets, WebcamCornersAndShapesReadOnlyTheirExactNames)
{
    EXPECT_EQ(
        fromRawValue<WebcamPIPWindow::Corner>(QStringLiteral("bottomRight")), WebcamPIPWindow::Corner::bottomRight);
    EXPECT_FALSE(fromRawValue<WebcamPIPWindow::Corner>(QStringLiteral("BottomRight")));
    EXPECT_EQ(fromRawValue<WebcamPIPWindow::Shape>(QStringLiteral("rounded")), WebcamPIPWindow::Shape::rounded);
    EXPECT_FALSE(fromRawValue<WebcamPIPWindow::Shape>(QStringLiteral("Rounded")));
    EXPECT_EQ(allCases<WebcamPIPWindow::Corner>().size(), 4);
    EXPECT_EQ(displayName(WebcamPIPWindow::Shape::rounded), QStringLiteral("Rounded Rectangle"));
}
