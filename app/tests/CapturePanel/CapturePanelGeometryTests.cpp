#include <QuorlinApp/CapturePanel/CapturePanelPlacement.h>
#include <QuorlinApp/CapturePanel/PopoverShape.h>

#include <gtest/gtest.h>

TEST(CapturePanelGeometry, OutlineHasItsNotchAtTheTopCentreAndRoundCorners)
{
    const QPainterPath path = PopoverShape::path(QRectF(0, 0, 400, 720));
    ASSERT_GE(path.elementCount(), 5);
    const QPointF start[] = { { 16, 7 }, { 192, 7 }, { 200, 0 }, { 208, 7 }, { 384, 7 } };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QPointF(path.elementAt(i)), start[i]) << i;
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 400, 720));

    const struct {
        QPointF point;
        bool inside;
    } samples[] = {
        { { 200, 2 }, true }, // inside the notch, near its tip
        { { 190, 3 }, false }, // beside the notch, above the body
        { { 1, 8 }, false }, // cut off by the top-left corner
        { { 399, 719 }, false }, // cut off by the bottom-right corner
        { { 5, 23 }, true }, // the left edge below the corner (corner centre at 16, 23)
        { { 200, 719 }, true },
        { { 395, 400 }, true },
    };
    for (const auto& s : samples)
        EXPECT_EQ(path.contains(s.point), s.inside) << s.point.x() << "," << s.point.y();
    // Each corner is a quarter circle of radius 16 around (16, 23): its 45° point lies on the path.
    const QPointF diagonal(16 - 16 / std::sqrt(2.0), 23 - 16 / std::sqrt(2.0));
    EXPECT_TRUE(path.contains(diagonal + QPointF(0.2, 0.2)));
    EXPECT_FALSE(path.contains(diagonal - QPointF(0.2, 0.2)));
}

TEST(CapturePanelGeometry, PanelHeightFollowsTheVisibleHeightWithinItsBounds)
{
    const struct {
        std::optional<int> visible;
        int height;
    } cases[] = { { 400, 420 }, { 600, 588 }, { 1000, 720 }, { 700, 688 }, { 2000, 720 }, { 300, 420 }, { 432, 420 },
        { std::nullopt, 720 } };
    for (const auto& c : cases)
        EXPECT_EQ(CapturePanelPlacement::panelHeight(c.visible), c.height) << c.visible.value_or(-1);
}

TEST(CapturePanelGeometry, OriginHangsBelowTheAnchorInsideTheVisibleArea)
{
    using Screen = CapturePanelPlacement::Screen;
    // Two screens side by side; a 24-point top panel on the first.
    const QList<Screen> screens { { QRect(0, 0, 1920, 1080), QRect(0, 24, 1920, 1056) },
        { QRect(1920, 0, 1280, 500), QRect(1920, 0, 1280, 500) } };
    const QSize panel(404, 720);
    const struct {
        const char* what;
        QRect anchor;
        QPoint origin;
    } cases[] = {
        { "centred under the anchor", QRect(988, 40, 24, 24), QPoint(1000 - 202, 64) },
        // The top stays 6 below the visible area's top (the 24-point panel).
        { "the top stays inside", QRect(988, 0, 24, 24), QPoint(1000 - 202, 30) },
        { "near the right edge: 6 inside", QRect(1890, 0, 24, 24), QPoint(1920 - 404 - 6, 30) },
        { "near the left edge: 6 inside", QRect(10, 0, 24, 24), QPoint(6, 30) },
        { "screen too short: bottom 6 above the area's bottom", QRect(2500, 0, 24, 24),
            QPoint(2512 - 202, 500 - 6 - 720) },
        { "an anchor on no screen uses the primary one", QRect(5000, 5000, 24, 24),
            QPoint(1920 - 404 - 6, 1080 - 6 - 720) },
        { "an empty anchor counts by its corner", QRect(400, 0, 0, 0), QPoint(400 - 202, 30) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapturePanelPlacement::originBelow(panel, c.anchor, screens, 0), c.origin) << c.what;
    // Without any screen the origin is not clamped.
    EXPECT_EQ(CapturePanelPlacement::originBelow(panel, QRect(0, 0, 24, 24), {}, -1), QPoint(12 - 202, 24));
}

TEST(CapturePanelGeometry, ARectangleBelongsToTheScreenHoldingItsCentre)
{
    using Screen = CapturePanelPlacement::Screen;
    const QList<Screen> screens { { QRect(0, 0, 100, 100), {} }, { QRect(100, 0, 100, 100), {} } };
    EXPECT_EQ(CapturePanelPlacement::screenContaining(QRect(90, 10, 30, 10), screens), 1);
    EXPECT_EQ(CapturePanelPlacement::screenContaining(QRect(50, 95, 10, 20), screens), 0);
    EXPECT_EQ(CapturePanelPlacement::screenContaining(QRect(190, 90, 40, 40), screens), 1);
    EXPECT_EQ(CapturePanelPlacement::screenContaining(QRect(300, 300, 10, 10), screens), std::nullopt);
}
