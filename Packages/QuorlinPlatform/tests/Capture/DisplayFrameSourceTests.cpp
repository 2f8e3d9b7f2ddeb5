#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

#include <gtest/gtest.h>

TEST(DisplayFrameSource, StreamImagesKeepTheLongSideWithin2560)
{
    struct Case {
        QRect source;
        QSize output;
        QSize expected;
    };
    const Case cases[] = {
        { QRect(0, 0, 1920, 1080), QSize(), QSize(1920, 1080) },
        { QRect(0, 0, 3840, 2160), QSize(), QSize(2560, 1440) },
        { QRect(0, 0, 3008, 1692), QSize(3008, 1692), QSize(2560, 1440) },
        { QRect(0, 0, 1080, 5120), QSize(), QSize(540, 2560) },
        { QRect(0, 0, 1920, 1080), QSize(960, 540), QSize(960, 540) },
        { QRect(0, 0, 1, 9000), QSize(), QSize(1, 2560) },
        { QRect(), QSize(), QSize() },
    };
    for (const Case& c : cases) {
        DisplayFrameSource::StreamConfiguration configuration;
        configuration.sourceRect = c.source;
        configuration.outputSize = c.output;
        EXPECT_EQ(DisplayFrameSource::streamImageSize(configuration), c.expected)
            << c.source.width() << "x" << c.source.height();
    }
}
