#include <QuorlinCore/DrawingChrome/DrawingToolbarChromeState.h>
#include <QuorlinCore/DrawingChrome/DrawingUtilityBarClickCycle.h>
#include <QuorlinCore/DrawingChrome/DrawingUtilityBarInteractionState.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

TEST(DrawingToolbarChromeState, EveryAssignmentIsAnnouncedAndTheMinusKeyToggles)
{
    DrawingToolbarChromeState state(DrawingToolbarChromePresentation::expanded);
    QSignalSpy will(&state, &DrawingToolbarChromeState::presentationWillChange);
    QSignalSpy changed(&state, &DrawingToolbarChromeState::presentationChanged);
    state.setPresentation(DrawingToolbarChromePresentation::expanded);
    EXPECT_EQ(will.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    state.toggle();
    EXPECT_EQ(state.presentation(), DrawingToolbarChromePresentation::compact);
    EXPECT_EQ(DrawingToolbarChromeToggle::toggleShortcutKeyCode, 27);
    EXPECT_EQ(DrawingToolbarChromeToggle::toggleShortcutKeyLabel, QStringLiteral("-"));
}

TEST(DrawingUtilityBarInteractionState, SuppressionDropsActionsUntilReset)
{
    DrawingUtilityBarInteractionState state;
    int runs = 0;
    const auto action = [&] { ++runs; };
    state.suppressUntilNextClickCycle();
    state.suppressUntilNextClickCycle();
    state.performClickAction(action);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(state.suppressButtonActions());
    state.resetButtonSuppression();
    state.performClickAction(action);
    EXPECT_EQ(runs, 1);
}

TEST(DrawingUtilityBarClickCycle, ClickRunsTheButtonAndADragEndingOnItDoesNot)
{
    struct Case {
        const char* name;
        QPointF release;
        bool runs;
    };
    const Case cases[] = {
        {"still", {100, 100}, true},
        {"exactly 4 points", {104, 100}, true},
        {"4.1 points", {104.1, 100}, false},
        {"far", {180, 140}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingUtilityBarInteractionState state;
        DrawingUtilityBarClickCycle cycle(&state);
        int runs = 0;
        cycle.mouseDown({100, 100});
        cycle.mouseDragged(c.release);
        cycle.mouseUpBegan();
        state.performClickAction([&] { ++runs; });  // the button fires while the release is handled
        cycle.mouseUpEnded();
        EXPECT_EQ(runs, c.runs ? 1 : 0);
        // The suppression is lifted only after the release has been handled.
        QCoreApplication::processEvents();
        EXPECT_FALSE(state.suppressButtonActions());
    }
}
