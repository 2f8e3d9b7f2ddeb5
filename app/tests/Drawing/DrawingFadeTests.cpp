#include "DrawingTestSupport.h"

#include <gtest/gtest.h>

using namespace DrawingTest;

namespace {

struct FadingCanvas {
    FadingCanvas()
    {
        canvas.settings->setDrawAutoFadeEnabled(true);
        canvas.settings->setDrawAutoFadeDuration(3);
    }
    ManualClock clock { 100 };
    Canvas canvas;
};

} // namespace

TEST(DrawingFade, StrokeStaysFullUntilItsLastMomentsThenLeavesPageAndStore)
{
    FadingCanvas f;
    QTest::mousePress(f.canvas.view.get(), Qt::LeftButton, Qt::NoModifier, { 20, 20 });
    EXPECT_FALSE(f.canvas.view->fadeLoop().isRunning()); // a press alone starts nothing
    f.clock.set(100.5);
    QTest::mouseMove(f.canvas.view.get(), { 120, 20 });
    QTest::mouseRelease(f.canvas.view.get(), Qt::LeftButton, Qt::NoModifier, { 120, 20 });
    ASSERT_EQ(f.canvas.storedItems().size(), 1);
    EXPECT_TRUE(f.canvas.view->fadeLoop().isRunning());
    const DrawnItem stroke = f.canvas.storedItems().first();
    EXPECT_DOUBLE_EQ(stroke.createdAt(), 100); // the clock starts at mouse-down

    const struct {
        double time;
        double alpha;
    } samples[] = { { 101, 1 }, { 102.6, 1 }, { 102.8, 0.5 }, { 102.9, 0.25 } };
    for (const auto& s : samples) {
        f.clock.set(s.time);
        f.canvas.view->fadeLoop().tick();
        ASSERT_EQ(f.canvas.view->items().size(), 1) << s.time;
        EXPECT_NEAR(f.canvas.view->items().first().currentAlpha(s.time), s.alpha, 1e-9) << s.time;
        EXPECT_TRUE(f.canvas.view->fadeLoop().isRunning());
    }

    f.clock.set(103); // age equals the lifetime: removed at this tick
    f.canvas.view->fadeLoop().tick();
    EXPECT_TRUE(f.canvas.view->items().isEmpty());
    EXPECT_TRUE(f.canvas.storedItems().isEmpty());
    EXPECT_FALSE(f.canvas.view->fadeLoop().isRunning());
}

TEST(DrawingFade, TheDrawPassShowsTheFadingAlpha)
{
    FadingCanvas f;
    f.canvas.settings->setDrawColor(Qt::black);
    f.canvas.settings->setDrawLineWidth(10);
    strokeThrough(f.canvas.view.get(), { { 20, 100 }, { 380, 100 } });
    f.canvas.settings->setDrawTool(DrawingTool::select); // no tint
    f.clock.set(102.8);
    EXPECT_NEAR(qAlpha(render(f.canvas.view.get()).pixel(200, 100)), 128, 3);
    f.clock.set(101);
    EXPECT_EQ(qAlpha(render(f.canvas.view.get()).pixel(200, 100)), 255);
}

TEST(DrawingFade, LoopRunsWhileAStrokeThatFadesIsDrawn)
{
    FadingCanvas f;
    strokeThrough(f.canvas.view.get(), { { 20, 20 }, { 120, 20 } });
    QTest::mousePress(f.canvas.view.get(), Qt::LeftButton, Qt::NoModifier, { 20, 200 });
    f.clock.set(104);
    f.canvas.view->fadeLoop().tick();
    EXPECT_TRUE(f.canvas.view->items().isEmpty());
    EXPECT_TRUE(f.canvas.view->fadeLoop().isRunning());
    QTest::mouseRelease(f.canvas.view.get(), Qt::LeftButton, Qt::NoModifier, { 20, 200 });
}

TEST(DrawingFade, SpotlightBoxesAndEarlierInkNeverFade)
{
    FadingCanvas f;
    f.canvas.settings->setDrawAutoFadeEnabled(false);
    strokeThrough(f.canvas.view.get(), { { 20, 20 }, { 120, 20 } });
    EXPECT_FALSE(f.canvas.view->fadeLoop().isRunning());
    f.canvas.settings->setDrawAutoFadeEnabled(true);
    f.canvas.settings->setDrawTool(DrawingTool::spotlightBox);
    strokeThrough(f.canvas.view.get(), { { 50, 50 }, { 150, 150 } });
    EXPECT_FALSE(f.canvas.view->fadeLoop().isRunning());
    f.clock.set(1000);
    EXPECT_EQ(f.canvas.storedItems().size(), 2);
}

TEST(DrawingFade, RedoneItemStartsItsLifetimeAgainAndPageLoadsFollowTheLoop)
{
    FadingCanvas f;
    strokeThrough(f.canvas.view.get(), { { 20, 20 }, { 120, 20 } });
    f.canvas.view->undo();
    f.clock.set(102.9);
    f.canvas.view->fadeLoop().tick();
    EXPECT_FALSE(f.canvas.view->fadeLoop().isRunning());
    f.canvas.view->redo();
    EXPECT_TRUE(f.canvas.view->fadeLoop().isRunning());
    EXPECT_DOUBLE_EQ(f.canvas.view->items().first().createdAt(), 102.9);

    // Page 1 holds no fading ink: the loop stops; back on page 0 it runs again.
    f.canvas.settings->setBlackboardPageIndex(1);
    EXPECT_FALSE(f.canvas.view->fadeLoop().isRunning());
    f.canvas.settings->setBlackboardPageIndex(0);
    EXPECT_TRUE(f.canvas.view->fadeLoop().isRunning());
}

TEST(DrawingFade, ViewingCanvasRedrawsUntilTheStoreInkHasFaded)
{
    FadingCanvas f;
    StandaloneDrawingCanvasSettings& settings = *f.canvas.settings;
    Canvas viewer(&settings);
    viewer.view->setActive(true, false);
    strokeThrough(f.canvas.view.get(), { { 20, 20 }, { 120, 20 } });
    EXPECT_TRUE(viewer.view->fadeLoop().isRunning());
    // The input canvas stops taking input before the stroke expires; the viewer still stops in time.
    f.canvas.view->setActive(false, false);
    f.clock.set(103);
    viewer.view->fadeLoop().tick();
    EXPECT_FALSE(viewer.view->fadeLoop().isRunning());
    EXPECT_FALSE(f.canvas.view->fadeLoop().isRunning());
}
