#include "Windows/X11WindowFrameService.h"

#include <gtest/gtest.h>

// Qt's global coordinates against the server's pixels, on displays of several pixel ratios and
// places: a display's origin is the same in both, what lies beyond it scales by its ratio.
TEST(X11WindowFrameService, GlobalPointsAndServerPixelsMeetAtEachDisplaysOrigin)
{
    struct Case {
        const char* display;
        QPoint origin;
        qreal ratio;
        QPoint global;
        QPoint server;
    };
    const Case cases[] = {
        { "the first display at 1x", { 0, 0 }, 1.0, { 300, 200 }, { 300, 200 } },
        { "the first display at 2x", { 0, 0 }, 2.0, { 300, 200 }, { 600, 400 } },
        { "a second display at 2x right of a 1x one", { 1920, 0 }, 2.0, { 1930, 10 }, { 1940, 20 } },
        { "a second display at 1.5x below", { 0, 1080 }, 1.5, { 100, 1180 }, { 150, 1230 } },
        { "a second display at 1x right of a 2x one", { 3840, 0 }, 1.0, { 3900, 50 }, { 3900, 50 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(X11WindowFrameService::serverPoint(c.global, c.origin, c.ratio), c.server);
        EXPECT_EQ(X11WindowFrameService::globalPoint(c.server, c.origin, c.ratio), c.global);
    }
}
