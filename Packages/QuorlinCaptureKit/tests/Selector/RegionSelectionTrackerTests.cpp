#include <QuorlinCaptureKit/Selector/RegionSelectionTracker.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QRectF bounds(0, 0, 1920, 1080);

// Presses at `from`, drags to `to`, releases.
RegionSelectionTracker::Release pressDragRelease(const QPointF& from, const QPointF& to,
    RegionSingleClickBehavior behavior = RegionSingleClickBehavior::windowOrScreen,
    const std::optional<QRectF>& hovered = std::nullopt)
{
    RegionSelectionTracker tracker;
    tracker.press(from, false);
    tracker.drag(to, false);
    return tracker.release(behavior, hovered, bounds);
}

} // namespace

TEST(RegionSelectionTracker, SixPointsOfTravelIsAClickAndSixAndAHalfADrag)
{
    const QPointF start(500, 500);
    struct Case {
        const char* label;
        QPointF end;
        bool drag;
    };
    const Case cases[] = {
        { "no move", start, false },
        { "6 points across", start + QPointF(6, 0), false },
        { "6 points on the diagonal", start + QPointF(6 / std::sqrt(2.0), 6 / std::sqrt(2.0)), false },
        { "6.5 points across", start + QPointF(6.5, 0), true },
        { "6.5 points down", start + QPointF(0, 6.5), true },
    };
    for (const Case& c : cases) {
        RegionSelectionTracker tracker;
        tracker.press(start, false);
        tracker.drag(c.end, false);
        EXPECT_EQ(tracker.didDrag(), c.drag) << c.label;
    }

    // Once a drag, always a drag: coming back to the start keeps it.
    RegionSelectionTracker tracker;
    tracker.press(start, false);
    tracker.drag(start + QPointF(50, 50), false);
    tracker.drag(start, false);
    EXPECT_TRUE(tracker.didDrag());
}

TEST(RegionSelectionTracker, ADragMustExceedTenPointsEachWay)
{
    struct Case {
        const char* label;
        QPointF to;
        std::optional<QRectF> expected;
    };
    const QPointF from(100, 100);
    const Case cases[] = {
        { "200 × 10 is cancelled", QPointF(300, 110), std::nullopt },
        { "10 × 200 is cancelled", QPointF(110, 300), std::nullopt },
        { "11 × 11 is a region", QPointF(111, 111), QRectF(100, 100, 11, 11) },
        { "dragged up and left, unrounded", QPointF(40.5, 20.25), QRectF(40.5, 20.25, 59.5, 79.75) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pressDragRelease(from, c.to), c.expected) << c.label;
}

TEST(RegionSelectionTracker, AClickSelectsByTheSingleClickBehaviour)
{
    const QRectF window(100.4, 200.6, 300.2, 150.1);
    const QRectF windowRounded(100, 200, 301, 151);
    struct Case {
        const char* label;
        RegionSingleClickBehavior behavior;
        std::optional<QRectF> hovered;
        std::optional<QRectF> expected;
    };
    const Case cases[] = {
        { "window or cancel, window", RegionSingleClickBehavior::windowOrCancel, window, windowRounded },
        { "window or cancel, nothing", RegionSingleClickBehavior::windowOrCancel, std::nullopt, std::nullopt },
        { "window or screen, window", RegionSingleClickBehavior::windowOrScreen, window, windowRounded },
        { "window or screen, nothing", RegionSingleClickBehavior::windowOrScreen, std::nullopt, bounds },
        { "screen over a window", RegionSingleClickBehavior::screen, window, bounds },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pressDragRelease(QPointF(150, 250), QPointF(153, 252), c.behavior, c.hovered), c.expected) << c.label;
    }

    // A release without a press selects nothing.
    RegionSelectionTracker tracker;
    EXPECT_EQ(tracker.release(RegionSingleClickBehavior::screen, std::nullopt, bounds), std::nullopt);
}

TEST(RegionSelectionTracker, ShiftMakesASquareOnTheLongerSideInTheDragsDirection)
{
    RegionSelectionTracker tracker;
    tracker.press(QPointF(500, 500), false);
    tracker.drag(QPointF(400, 530), true);
    EXPECT_EQ(tracker.dragMode(), RegionSelectionTracker::DragMode::square);
    EXPECT_EQ(tracker.currentPoint(), QPointF(400, 600));

    // Shift let go: the next drag event frees the rectangle again.
    tracker.drag(QPointF(420, 530), false);
    EXPECT_EQ(tracker.dragMode(), RegionSelectionTracker::DragMode::freeform);
    EXPECT_EQ(tracker.currentPoint(), QPointF(420, 530));

    // Shift held from the press: square at once.
    RegionSelectionTracker pressed;
    pressed.press(QPointF(0, 0), true);
    EXPECT_EQ(pressed.dragMode(), RegionSelectionTracker::DragMode::square);
}

TEST(RegionSelectionTracker, SpaceMovesTheRectangleAndReleasingItResumesFromTheMovedCorner)
{
    RegionSelectionTracker tracker;
    tracker.press(QPointF(100, 100), false);
    tracker.drag(QPointF(300, 200), false);
    ASSERT_TRUE(tracker.spaceDown());
    EXPECT_FALSE(tracker.spaceDown()) << "a held (repeating) Space changes nothing";

    tracker.drag(QPointF(350, 260), false);
    EXPECT_EQ(tracker.selectionRect(), QRectF(150, 160, 200, 100));

    tracker.spaceUp();
    EXPECT_EQ(tracker.dragMode(), RegionSelectionTracker::DragMode::freeform);
    // The free corner follows the pointer again; the anchor is the moved rectangle's lower-left corner.
    tracker.drag(QPointF(500, 100), false);
    EXPECT_EQ(tracker.startPoint(), QPointF(150, 260));
    EXPECT_EQ(tracker.selectionRect(), QRectF(150, 100, 350, 160));

    // Space without a press does nothing.
    RegionSelectionTracker idle;
    EXPECT_FALSE(idle.spaceDown());
}
