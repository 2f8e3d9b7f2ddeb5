#include <QuorlinPlatform/Screens/ServerPixels.h>

#include <gtest/gtest.h>

// Qt's global coordinates against the server's pixels on displays of several pixel ratios and
// places: a display's corner is the same in both, what lies beyond it scales by its ratio. A point
// of a second display is not the server's point divided by the ratio (that lands it off the
// display, or on the wrong one).
TEST(ServerPixels, GlobalPointsAndServerPixelsMeetAtEachDisplaysCorner)
{
    struct Case {
        const char* display;
        QPoint origin;
        qreal ratio;
        QPointF global;
        QPointF server;
    };
    const Case cases[] = {
        { "the first display at 1x", { 0, 0 }, 1.0, { 300, 200 }, { 300, 200 } },
        { "the first display at 2x", { 0, 0 }, 2.0, { 300, 200 }, { 600, 400 } },
        { "a second display at 2x right of a 1x one", { 1920, 0 }, 2.0, { 1930, 10 }, { 1940, 20 } },
        { "its far corner", { 1920, 0 }, 2.0, { 2879.5, 539.5 }, { 3839, 1079 } },
        { "a second display at 1.5x below", { 0, 1080 }, 1.5, { 100, 1180 }, { 150, 1230 } },
        { "a second display at 1x right of a 2x one", { 3840, 0 }, 1.0, { 3900, 50 }, { 3900, 50 } },
        { "a display left of the first at 2x", { -1920, 0 }, 2.0, { -1000, 100 }, { -80, 200 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(ServerPixels::toServer(c.global, c.origin, c.ratio), c.server);
        EXPECT_EQ(ServerPixels::toGlobal(c.server, c.origin, c.ratio), c.global);
    }
}

// A window parked far off every display stays off it: X coordinates are 16-bit, and a point beyond
// them would wrap round onto the screen.
TEST(ServerPixels, PointsBeyondTheProtocolsRangeAreHeldAtItsEdge)
{
    struct Case {
        QPoint server;
        QPoint sent;
    };
    const Case cases[] = {
        { { -60000, -60000 }, { -32768, -32768 } },
        { { -61920, 100 }, { -32768, 100 } },
        { { 70000, 40000 }, { 32767, 32767 } },
        { { 1940, 20 }, { 1940, 20 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerPixels::clampedToProtocol(c.server), c.sent);
}
