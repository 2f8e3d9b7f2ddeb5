#include <QuorlinPlatform/Input/SmoothScrollAccumulator.h>

#include <gtest/gtest.h>

// A touchpad (relative axes, 15 units a notch, horizontal natural scrolling as a negative
// increment) and a smooth wheel (absolute axis, 120 units a notch): what each motion counts.
TEST(SmoothScrollAccumulator, AxesTurnIntoPointsANotchAnIncrement)
{
    using Axis = SmoothScrollAccumulator::Axis;
    SmoothScrollAccumulator scrolls;
    scrolls.addScrollAxis(11, 2, Axis::horizontal, -15, false);
    scrolls.addScrollAxis(11, 3, Axis::vertical, 15, false);
    scrolls.addScrollAxis(12, 2, Axis::vertical, 120, true);
    scrolls.addScrollAxis(13, 2, Axis::vertical, 0, false); // no increment: ignored

    struct Case {
        int device;
        QList<std::pair<int, double>> valuators;
        double vertical;
        double horizontal;
    } cases[] = {
        { 11, { { 0, 4 }, { 1, 9 } }, 0, 0 }, // pointer motion alone
        { 11, { { 3, 15 } }, 40, 0 }, // one increment down: a notch
        { 11, { { 3, -3.75 } }, -10, 0 }, // a quarter up
        { 11, { { 2, 7.5 } }, 0, -20 }, // half an increment, reversed axis
        { 11, { { 0, 2 }, { 3, 30 }, { 2, -15 } }, 80, 40 },
        { 12, { { 2, 1200 } }, 0, 0 }, // the absolute wheel's first value is where it stands
        { 12, { { 2, 1320 } }, 40, 0 },
        { 12, { { 2, 1260 } }, -20, 0 },
        { 13, { { 2, 50 } }, 0, 0 },
        { 14, { { 3, 15 } }, 0, 0 }, // an unknown device
    };
    for (const Case& c : cases) {
        const SmoothScrollAccumulator::Distance d = scrolls.motion(c.device, c.valuators);
        EXPECT_DOUBLE_EQ(d.vertical, c.vertical) << c.device;
        EXPECT_DOUBLE_EQ(d.horizontal, c.horizontal) << c.device;
    }
    scrolls.clear();
    EXPECT_TRUE(scrolls.isEmpty());
    EXPECT_TRUE(scrolls.motion(11, { { 3, 15 } }).isZero());
}

// A wheel turn arrives once as itself and may arrive again as the server's emulated counterpart:
// the emulated motion counts nothing, but an absolute axis still moves on with it, so the next
// real motion counts only its own step.
TEST(SmoothScrollAccumulator, AnEmulatedMotionCountsNothingButMovesAnAbsoluteAxis)
{
    using Axis = SmoothScrollAccumulator::Axis;
    SmoothScrollAccumulator scrolls;
    scrolls.addScrollAxis(12, 2, Axis::vertical, 120, true);
    scrolls.addScrollAxis(11, 3, Axis::vertical, 15, false);

    struct Case {
        int device;
        double value;
        bool emulated;
        double vertical;
    } cases[] = {
        { 12, 1200, false, 0 }, // where the wheel stands
        { 12, 1320, true, 0 }, // a press turned into motion by the server
        { 12, 1440, false, 40 }, // one notch since the emulated one, not two
        { 12, 1560, true, 0 },
        { 11, 15, true, 0 },
        { 11, 15, false, 40 },
    };
    for (const Case& c : cases) {
        const SmoothScrollAccumulator::Distance d
            = scrolls.motion(c.device, { { c.device == 12 ? 2 : 3, c.value } }, c.emulated);
        EXPECT_DOUBLE_EQ(d.vertical, c.vertical) << c.device << " " << c.value;
        EXPECT_DOUBLE_EQ(d.horizontal, 0);
    }
}
