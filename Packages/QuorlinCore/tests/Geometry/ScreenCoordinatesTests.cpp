#include <QuorlinCore/Geometry/ScreenCoordinates.h>

#include <gtest/gtest.h>

TEST(ScreenCoordinates, FlipsAroundThePrimaryHeightBothWays)
{
    // A 100×40 box whose bottom edge sits 10 above the bottom of a 1080-high primary display.
    const QRectF yUp(50, 10, 100, 40);
    const QRectF qt = ScreenCoordinates::toQt(yUp, 1080);
    EXPECT_EQ(qt, QRectF(50, 1030, 100, 40));
    EXPECT_EQ(ScreenCoordinates::fromQt(qt, 1080), yUp);
    EXPECT_EQ(ScreenCoordinates::toQt(QPointF(5, 0), 1080), QPointF(5, 1080));
    // A display above the primary one has negative Qt y.
    EXPECT_EQ(ScreenCoordinates::toQt(QRectF(0, 1080, 1920, 1080), 1080), QRectF(0, -1080, 1920, 1080));
}
