// Several canvases on one pages store: in drawing mode every display's canvas takes input on the
// same page, and ink from each of them must survive the commits of the others.
#include "DrawingTestSupport.h"

#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>

#include <gtest/gtest.h>

using namespace DrawingTest;

namespace {

struct TwoDisplays {
    TwoDisplays()
        : left(&settings)
        , right(&settings)
    {
    }
    StandaloneDrawingCanvasSettings settings;
    Canvas left;
    Canvas right;
};

} // namespace

TEST(DrawingCanvasSync, StrokeOnOneDisplayAppearsOnTheOther)
{
    TwoDisplays displays;
    strokeThrough(displays.left.view.get(), { { 20, 20 }, { 120, 20 } });

    ASSERT_EQ(displays.left.storedItems().size(), 1);
    ASSERT_EQ(displays.right.view->items().size(), 1);
    EXPECT_EQ(displays.right.view->items().first().id(), displays.left.storedItems().first().id());
    EXPECT_EQ(displays.right.view->frame().items.size(), 1);
}

TEST(DrawingCanvasSync, StrokesFromBothDisplaysSurviveEachOthersCommits)
{
    TwoDisplays displays;
    strokeThrough(displays.left.view.get(), { { 20, 20 }, { 120, 20 } });
    strokeThrough(displays.right.view.get(), { { 20, 80 }, { 120, 80 } });
    strokeThrough(displays.left.view.get(), { { 20, 140 }, { 120, 140 } });
    // A stamp, an erase and a move on the other display are changes too, not page overwrites.
    displays.settings.setDrawTool(DrawingTool::numberStamp);
    click(displays.right.view.get(), { 300, 200 });

    EXPECT_EQ(displays.left.storedItems().size(), 4);
    EXPECT_EQ(displays.left.view->items().size(), 4);
    EXPECT_EQ(displays.right.view->items().size(), 4);

    displays.settings.setDrawTool(DrawingTool::eraser);
    click(displays.left.view.get(), { 70, 80 }); // the right display's stroke
    EXPECT_EQ(displays.left.storedItems().size(), 3);
    EXPECT_EQ(displays.right.view->items().size(), 3);
}

TEST(DrawingCanvasSync, MoveOnOneDisplayKeepsStrokesCommittedMeanwhileOnAnother)
{
    TwoDisplays displays;
    strokeThrough(displays.left.view.get(), { { 20, 20 }, { 120, 20 } });
    displays.settings.setDrawTool(DrawingTool::select);
    QTest::mousePress(displays.left.view.get(), Qt::LeftButton, Qt::NoModifier, { 70, 20 });
    QTest::mouseMove(displays.left.view.get(), { 70, 60 });
    // While the left display moves its stroke, ink arrives from another canvas.
    BlackboardPageState state = displays.right.store().snapshot(0);
    const DrawnItem extra(QUuid::createUuid(), DrawShape::brush({ { 0.5, 0.5 } }), Qt::blue, std::nullopt, 0.01, false,
        DrawFillStyle::solid, DrawLineStyle::solid, true, 1, 0, std::nullopt);
    state.items.append(extra);
    displays.right.store().replacePage(0, state);
    QTest::mouseRelease(displays.left.view.get(), Qt::LeftButton, Qt::NoModifier, { 70, 60 });

    const QList<DrawnItem> stored = displays.left.storedItems();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.last().id(), extra.id());
    // The move reached the store: the stroke now lies 40 points lower (y-up: smaller y).
    EXPECT_NEAR(stored.first().shape().boundingBox().y(), 1 - 60.0 / 300, 1e-6);
}

TEST(DrawingCanvasSync, ViewingCanvasDrawsTheStorePageAndTheLiveStroke)
{
    TwoDisplays displays;
    displays.right.view->setActive(true, false);
    QTest::mousePress(displays.left.view.get(), Qt::LeftButton, Qt::NoModifier, { 20, 20 });
    QTest::mouseMove(displays.left.view.get(), { 60, 20 });
    ASSERT_TRUE(displays.right.view->frame().liveItem.has_value());
    EXPECT_EQ(displays.right.view->frame().liveItem->id(), displays.left.view->currentItem()->id());
    QTest::mouseRelease(displays.left.view.get(), Qt::LeftButton, Qt::NoModifier, { 60, 20 });
    EXPECT_FALSE(displays.right.view->frame().liveItem.has_value());
    EXPECT_EQ(displays.right.view->frame().items.size(), 1);
}

TEST(DrawingCanvasSync, NotificationsActOncePerPageWhateverTheNumberOfInputCanvases)
{
    TwoDisplays displays;
    for (int y : { 20, 80, 140 })
        strokeThrough(displays.left.view.get(), { { 20, y }, { 120, y } });

    DrawingCanvasNotifications::shared().postUndo();
    EXPECT_EQ(displays.left.storedItems().size(), 2);
    EXPECT_EQ(displays.left.store().snapshot(0).redoStack.size(), 1);
    DrawingCanvasNotifications::shared().postRedo();
    EXPECT_EQ(displays.left.storedItems().size(), 3);

    // An open polygon on one display: the first undo only drops it.
    displays.settings.setDrawTool(DrawingTool::polygon);
    click(displays.right.view.get(), { 200, 200 });
    click(displays.right.view.get(), { 250, 200 });
    DrawingCanvasNotifications::shared().postUndo();
    EXPECT_FALSE(displays.right.view->polygonTool().isOpen());
    EXPECT_EQ(displays.left.storedItems().size(), 3);

    DrawingCanvasNotifications::shared().postClearAll();
    EXPECT_TRUE(displays.left.store().snapshot(0).isEmpty());
    EXPECT_TRUE(displays.right.view->items().isEmpty());
}

TEST(DrawingCanvasSync, ViewingCanvasIgnoresNotifications)
{
    Canvas canvas;
    strokeThrough(canvas.view.get(), { { 20, 20 }, { 120, 20 } });
    canvas.view->setActive(true, false);
    DrawingCanvasNotifications::shared().postUndo();
    DrawingCanvasNotifications::shared().postClearAll();
    canvas.view->undo();
    EXPECT_EQ(canvas.storedItems().size(), 1);
}

TEST(DrawingCanvasSync, GainingInputReloadsInkCommittedMeanwhile)
{
    TwoDisplays displays;
    displays.right.view->setActive(false, false);
    strokeThrough(displays.left.view.get(), { { 20, 20 }, { 120, 20 } });
    displays.right.view->setActive(true, true);
    EXPECT_EQ(displays.right.view->items().size(), 1);
}
