// The canvas over the application's settings object.
#include "../Settings/SettingsHarness.h"
#include "DrawingTestSupport.h"

#include <QuorlinApp/Drawing/AppSettingsDrawingCanvasSettings.h>
#include <QuorlinApp/Drawing/DrawingWindow.h>

#include <gtest/gtest.h>

using namespace DrawingTest;

TEST(AppSettingsDrawingCanvas, CanvasDrawsWithTheSettingsObjectAndFollowsItsPage)
{
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    settings->setMode(OverlayMode::draw);
    settings->setDrawTool(DrawingTool::rect);
    settings->setDrawLineWidth(6);
    AppSettingsDrawingCanvasSettings canvasSettings(settings.get());
    DrawingView view(nullptr, &canvasSettings);
    view.resize(400, 300);
    view.show();
    view.setActive(true, true);

    strokeThrough(&view, { { 40, 40 }, { 140, 140 } });
    BlackboardPagesStore* store = settings->blackboardPagesStore();
    ASSERT_EQ(store->snapshot(0).items.size(), 1);
    EXPECT_DOUBLE_EQ(store->snapshot(0).items.first().lineWidth(), 6.0 / 300);

    // The page index of the settings object moves the canvas; the page count follows the store.
    settings->setBlackboardPageIndex(2);
    EXPECT_EQ(view.observedPageIndex(), 2);
    EXPECT_EQ(settings->blackboardPageCount(), 3);
    settings->setDrawTool(DrawingTool::numberStamp);
    click(&view, { 200, 150 });
    EXPECT_EQ(store->snapshot(2).items.size(), 1);
    EXPECT_EQ(settings->drawNumberStampCounter(), 2);

    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(settings->mode(), OverlayMode::none);
}

TEST(AppSettingsDrawingCanvas, WindowOverTheSettingsObjectFollowsPassThrough)
{
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    {
        DrawingWindow window(nullptr, settings.get());
        window.setActive(true, true, false);
        EXPECT_TRUE(window.canBecomeKey());
        settings->setMousePassThroughEnabled(true);
        EXPECT_TRUE(window.ignoresMouseEvents());
        EXPECT_FALSE(window.canBecomeKey());
    }
    settings->setMousePassThroughEnabled(false); // nothing left listening
}
