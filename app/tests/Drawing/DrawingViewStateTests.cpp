#include "DrawingTestSupport.h"

#include <QuorlinApp/Drawing/DrawingWindow.h>

#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Display/FakeCompositingStatus.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>

using namespace DrawingTest;

namespace {

void drawStrokes(Canvas& canvas, int count)
{
    for (int i = 0; i < count; ++i)
        strokeThrough(canvas.view.get(), { { 20, 20 + 30 * i }, { 120, 20 + 30 * i } });
}

} // namespace

TEST(DrawingViewState, UndoRedoClearTable)
{
    const struct {
        const char* name;
        std::function<void(Canvas&)> steps;
        int items;
        int redo;
    } cases[] = {
        { "undo", [](Canvas& c) { c.view->undo(); }, 2, 1 },
        { "undo twice, redo",
            [](Canvas& c) {
                c.view->undo();
                c.view->undo();
                c.view->redo();
            },
            2, 1 },
        { "undo past the first item",
            [](Canvas& c) {
                for (int i = 0; i < 5; ++i)
                    c.view->undo();
            },
            0, 3 },
        { "redo with nothing undone", [](Canvas& c) { c.view->redo(); }, 3, 0 },
        { "new stroke empties redo",
            [](Canvas& c) {
                c.view->undo();
                drawStrokes(c, 1);
            },
            3, 0 },
        { "clear, then undo",
            [](Canvas& c) {
                c.view->undo();
                c.view->clearAll();
                c.view->undo();
            },
            0, 0 },
        { "undo drops the open polygon first",
            [](Canvas& c) {
                c.settings->setDrawTool(DrawingTool::polygon);
                for (QPoint p : { QPoint(200, 200), QPoint(250, 200), QPoint(250, 250) })
                    click(c.view.get(), p);
                c.view->undo();
                EXPECT_FALSE(c.view->polygonTool().isOpen());
            },
            3, 0 },
        { "move records no undo step",
            [](Canvas& c) {
                c.view->undo();
                c.settings->setDrawTool(DrawingTool::select);
                strokeThrough(c.view.get(), { { 70, 20 }, { 70, 200 } });
            },
            2, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        drawStrokes(canvas, 3);
        c.steps(canvas);
        EXPECT_EQ(canvas.view->items().size(), c.items);
        EXPECT_EQ(canvas.view->redoStack().size(), c.redo);
        EXPECT_EQ(canvas.store().snapshot(0).items.size(), c.items);
        EXPECT_EQ(canvas.store().snapshot(0).redoStack.size(), c.redo);
    }
}

TEST(DrawingViewState, PageSwitchStoresTheUnfinishedStrokeAndText)
{
    Canvas canvas;
    QTest::mousePress(canvas.view.get(), Qt::LeftButton, Qt::NoModifier, { 20, 20 });
    QTest::mouseMove(canvas.view.get(), { 120, 20 });
    canvas.settings->setBlackboardPageIndex(1);
    EXPECT_EQ(canvas.store().snapshot(0).items.size(), 1);
    EXPECT_FALSE(canvas.view->currentItem().has_value());
    EXPECT_FALSE(canvas.store().liveItem().has_value());
    EXPECT_TRUE(canvas.view->items().isEmpty());
    EXPECT_EQ(canvas.view->observedPageIndex(), 1);
    QTest::mouseRelease(canvas.view.get(), Qt::LeftButton, Qt::NoModifier, { 120, 20 });
    EXPECT_TRUE(canvas.store().snapshot(1).items.isEmpty()); // no draft left to commit

    canvas.settings->setDrawTool(DrawingTool::text);
    click(canvas.view.get(), { 50, 100 });
    QTest::keyClicks(canvas.view->textEditor().field(), "note");
    canvas.settings->setBlackboardPageIndex(2);
    EXPECT_EQ(canvas.store().snapshot(1).items.size(), 1);

    // Page 7 of three pages: the missing pages are made and the page count follows.
    canvas.settings->setBlackboardPageIndex(7);
    EXPECT_EQ(canvas.store().pageCount(), 8);
    EXPECT_EQ(canvas.settings->blackboardPageCount(), 8);
    canvas.settings->setBlackboardPageIndex(-1);
    EXPECT_EQ(canvas.view->observedPageIndex(), 7);
}

TEST(DrawingViewState, LosingInputDiscardsUnfinishedWorkAndDrafts)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::polygon);
    click(canvas.view.get(), { 20, 20 });
    click(canvas.view.get(), { 120, 20 });
    ASSERT_FALSE(canvas.store().livePolygonPoints().isEmpty());
    canvas.view->setActive(true, false);
    EXPECT_FALSE(canvas.view->polygonTool().isOpen());
    EXPECT_FALSE(canvas.settings->drawPolygonInProgress());
    EXPECT_TRUE(canvas.store().livePolygonPoints().isEmpty());

    canvas.view->setActive(true, true);
    canvas.settings->setDrawTool(DrawingTool::text);
    click(canvas.view.get(), { 50, 100 });
    QTest::keyClicks(canvas.view->textEditor().field(), "lost");
    canvas.view->setActive(false, false);
    EXPECT_FALSE(canvas.settings->drawTextEditingActive());
    EXPECT_TRUE(canvas.storedItems().isEmpty());
    // An inactive canvas ignores the pointer.
    canvas.settings->setDrawTool(DrawingTool::brush);
    strokeThrough(canvas.view.get(), { { 20, 20 }, { 120, 20 } });
    EXPECT_TRUE(canvas.storedItems().isEmpty());
}

TEST(DrawingViewState, DeckReplacementDropsEverythingAndLoadsThePage)
{
    Canvas canvas;
    drawStrokes(canvas, 2);
    canvas.settings->setDrawTool(DrawingTool::text);
    click(canvas.view.get(), { 50, 200 });
    canvas.store().resetAllPages();
    canvas.view->resetForDeckReplacement(-3);
    EXPECT_EQ(canvas.view->observedPageIndex(), 0);
    EXPECT_TRUE(canvas.view->items().isEmpty());
    EXPECT_FALSE(canvas.view->textEditor().isEditing());
    EXPECT_FALSE(canvas.view->fadeLoop().isRunning());
}

TEST(DrawingViewState, SelectToolClearsTheDraftAndTheSelectionAnew)
{
    Canvas canvas;
    drawStrokes(canvas, 1);
    canvas.settings->setDrawTool(DrawingTool::select);
    click(canvas.view.get(), { 70, 20 });
    ASSERT_TRUE(canvas.view->selectedItemID());
    canvas.settings->setDrawTool(DrawingTool::select);
    EXPECT_FALSE(canvas.view->selectedItemID());
}

TEST(DrawingViewState, ThemeKeyCyclesOnlyWithoutModifiers)
{
    ManualClock clock(50);
    Canvas canvas;
    QTest::keyClick(canvas.view.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(canvas.settings->lectureTheme(), LectureTheme::transparent);
    QTest::keyClick(canvas.view.get(), Qt::Key_B);
    EXPECT_EQ(canvas.settings->lectureTheme(), LectureTheme::blackboard);
    QTest::keyClick(canvas.view.get(), Qt::Key_B); // within 0.12 s
    EXPECT_EQ(canvas.settings->lectureTheme(), LectureTheme::blackboard);
    clock.set(51);
    canvas.view->setActive(true, false);
    QTest::keyClick(canvas.view.get(), Qt::Key_B);
    EXPECT_EQ(canvas.settings->lectureTheme(), LectureTheme::blackboard);
}

TEST(DrawingWindowState, MouseRuleKeyRuleAndLevels)
{
    StandaloneDrawingCanvasSettings settings;
    DrawingWindow window(nullptr, &settings);
    EXPECT_TRUE(window.ignoresMouseEvents());
    EXPECT_FALSE(window.canBecomeKey());
    EXPECT_EQ(window.level(), WindowLevel::floating);

    window.setActive(true, true, false);
    EXPECT_FALSE(window.ignoresMouseEvents());
    EXPECT_TRUE(window.canBecomeKey());
    EXPECT_FALSE(window.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window.drawingView()->acceptsEditingInput());

    settings.setMousePassThroughEnabled(true);
    EXPECT_TRUE(window.ignoresMouseEvents());
    EXPECT_FALSE(window.canBecomeKey());
    EXPECT_TRUE(window.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    settings.setMousePassThroughEnabled(false);
    EXPECT_FALSE(window.ignoresMouseEvents());

    int levelChanges = 0;
    QObject::connect(&WindowStacker::shared(), &WindowStacker::levelChanged, &window,
        [&](QWidget* changed, int) { levelChanges += changed == &window; });
    window.setActive(true, false, true);
    EXPECT_EQ(window.level(), WindowLevel::audienceDrawing);
    EXPECT_TRUE(window.ignoresMouseEvents());
    window.setActive(true, false, true);
    EXPECT_EQ(levelChanges, 1);
    window.setActive(false, false, false);
    EXPECT_EQ(window.level(), WindowLevel::floating);
    EXPECT_EQ(levelChanges, 2);
    // An inactive canvas draws nothing, so its window is not on the screen.
    EXPECT_FALSE(window.isVisible());
}

TEST(DrawingWindowState, WithoutCompositingShowsOnlyItsInkOrDrawsOverAPictureOfTheDisplay)
{
    auto status = std::make_unique<FakeCompositingStatus>();
    status->compositing = false;
    CompositingStatus::setShared(std::move(status));
    StandaloneDrawingCanvasSettings settings;
    {
        DrawingWindow window(QGuiApplication::primaryScreen(), &settings);
        window.setActive(true, false, true);
        EXPECT_FALSE(window.isCompositing());
        // Nothing drawn: nothing of the window shows (an empty mask would show all of it).
        EXPECT_FALSE(window.mask().isEmpty());
        EXPECT_FALSE(window.mask().intersects(window.rect()));

        // Ink from another canvas: the window shows that ink only.
        BlackboardPageState page;
        page.items.append(DrawnItem(QUuid::createUuid(), DrawShape::rect({ 0.1, 0.1 }, { 0.2, 0.2 }), Qt::red,
            std::nullopt, 0.005, false, DrawFillStyle::solid, DrawLineStyle::solid, true, 1, 0, std::nullopt));
        settings.blackboardPagesStore()->replacePage(0, page);
        QCoreApplication::processEvents();
        const QRect ink = window.drawingView()->geometry().intersected(window.rect());
        const QPoint corner(int(0.1 * ink.width()), int(0.9 * ink.height()));
        EXPECT_TRUE(window.mask().intersects(QRect(corner - QPoint(3, 3), QSize(7, 7))));
        EXPECT_FALSE(window.mask().contains(ink.center()));
        // Only the pixels of the ink: inside the rectangle's box, off its outline, the display
        // below shows (a clear pixel kept in the shape would show black).
        EXPECT_FALSE(window.mask().contains(corner + QPoint(12, -12)));

        // Taking input: the window shows nothing until the picture of the display is taken.
        window.setActive(true, true, false);
        EXPECT_FALSE(window.mask().intersects(window.rect()));
        EXPECT_FALSE(window.drawingView()->hasBackdrop());
        window.captureBackdrop();
        EXPECT_TRUE(window.mask().isEmpty());
        EXPECT_TRUE(window.drawingView()->hasBackdrop());
        window.setActive(false, false, false);
        EXPECT_FALSE(window.drawingView()->hasBackdrop());
    }
    CompositingStatus::setShared(nullptr);
}

// While a canvas takes input, Qt keeps every pointer move (a stroke begun while the application is
// busy keeps its corners); once no canvas does, Qt merges waiting moves again, as the rest of the
// application expects. One canvas per display: they start and stop in either order, several times.
TEST(DrawingViewState, QtMergesWaitingMovesAgainOnceNoCanvasTakesInput)
{
    // As Qt's X11 plugin sets it.
    const bool before = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);
    const auto restore = qScopeGuard([before] { QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, before); });
    const auto merges = [] { return QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents); };
    for (const bool firstStopsFirst : { true, false, true }) {
        SCOPED_TRACE(firstStopsFirst ? "first stops first" : "second stops first");
        Canvas first;
        EXPECT_FALSE(merges());
        Canvas second;
        EXPECT_FALSE(merges());
        (firstStopsFirst ? first : second).view->setActive(false, false);
        EXPECT_FALSE(merges()) << "a canvas still takes input";
        (firstStopsFirst ? second : first).view->setActive(false, false);
        EXPECT_TRUE(merges());
        // Shown again and taking input; then gone while it does.
        first.view->setActive(true, true);
        EXPECT_FALSE(merges());
        first.view->hide();
        EXPECT_TRUE(merges());
        first.view->show();
        EXPECT_FALSE(merges());
    }
    EXPECT_TRUE(merges()) << "the canvases are gone";
}
