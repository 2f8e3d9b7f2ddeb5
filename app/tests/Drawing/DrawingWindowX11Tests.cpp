// The drawing window on a real X server: click-through while it does not take input, drawing
// while it does.
#include <QuorlinApp/Drawing/DrawingView.h>
#include <QuorlinApp/Drawing/DrawingWindow.h>
#include <QuorlinApp/Drawing/StandaloneDrawingCanvasSettings.h>

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>

#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

struct ScreenDrawing {
    ScreenDrawing()
        : window(QGuiApplication::primaryScreen(), &settings)
    {
    }
    int storedItemCount() const { return settings.blackboardPagesStore()->snapshot(0).items.size(); }
    bool waitForItems(int count) const
    {
        return QTest::qWaitFor([&] { return storedItemCount() >= count; }, 3000);
    }

    StandaloneDrawingCanvasSettings settings;
    DrawingWindow window;
};

// Drags the left button from one root point to another in small steps.
bool dragPointer(QPoint from, QPoint to)
{
    if (!X11Test::movePointerTo(from.x(), from.y()) || !X11Test::pressButton(1))
        return false;
    QTest::qWait(30);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        if (!X11Test::movePointerTo(p.x(), p.y()))
            return false;
        QTest::qWait(10);
    }
    return X11Test::releaseButton(1);
}

} // namespace

TEST(DrawingWindowX11, InactiveOrPassThroughWindowLetsClicksReachTheWindowBelow)
{
    QUORLIN_REQUIRE_X11();
    X11Test::ProbeWindow probe;
    ASSERT_TRUE(probe.isReady());
    ScreenDrawing drawing;
    drawing.settings.setDrawTool(DrawingTool::numberStamp);
    drawing.window.setActive(true, false, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawing.window));
    drawing.window.setActive(false, false, false);
    EXPECT_FALSE(drawing.window.isVisible());
    QTest::qWait(100);

    const QPoint target = probe.centreOnRoot();
    ASSERT_TRUE(drawing.window.geometry().contains(target));
    ASSERT_TRUE(X11Test::movePointerTo(target.x(), target.y()));
    ASSERT_TRUE(X11Test::clickButton(1));
    EXPECT_EQ(probe.nextButtonPress(), std::optional<int>(1));

    // Active and taking input, but with pointer pass-through on: still click-through.
    drawing.settings.setMousePassThroughEnabled(true);
    drawing.window.setActive(true, true, false);
    QTest::qWait(100);
    ASSERT_TRUE(X11Test::clickButton(1));
    EXPECT_EQ(probe.nextButtonPress(), std::optional<int>(1));
    QTest::qWait(100);
    EXPECT_EQ(drawing.storedItemCount(), 0);
}

TEST(DrawingWindowX11, ActiveWindowTakesTheClickAndTheKeyboard)
{
    QUORLIN_REQUIRE_X11();
    X11Test::ProbeWindow probe;
    ASSERT_TRUE(probe.isReady());
    ScreenDrawing drawing;
    drawing.settings.setDrawTool(DrawingTool::numberStamp);
    drawing.window.setActive(true, true, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawing.window));
    QTest::qWait(100);

    const QPoint target = probe.centreOnRoot();
    ASSERT_TRUE(X11Test::movePointerTo(target.x(), target.y()));
    ASSERT_TRUE(X11Test::clickButton(1));
    ASSERT_TRUE(drawing.waitForItems(1));
    EXPECT_EQ(probe.nextButtonPress(300ms), std::nullopt);

    // Escape on the canvas ends drawing mode.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawing.window.drawingView()->hasFocus(); }, 3000));
    ASSERT_TRUE(X11Test::sendKeyCombination({}, 9));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !drawing.settings.isDrawMode(); }, 3000));
}

TEST(DrawingWindowX11, StrokesDrawnWithThePointerShowOnTheScreen)
{
    QUORLIN_REQUIRE_X11();
    ScreenDrawing drawing;
    drawing.settings.setDrawLineWidth(8);
    drawing.window.setActive(true, true, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawing.window));
    QTest::qWait(100);
    const QPoint origin = drawing.window.geometry().topLeft();

    drawing.settings.setDrawColor(QColor(230, 40, 40));
    ASSERT_TRUE(dragPointer(origin + QPoint(200, 300), origin + QPoint(700, 300)));
    ASSERT_TRUE(drawing.waitForItems(1));
    drawing.settings.setDrawColor(QColor(40, 90, 230));
    ASSERT_TRUE(dragPointer(origin + QPoint(200, 400), origin + QPoint(700, 650)));
    drawing.settings.setDrawTool(DrawingTool::rect);
    drawing.settings.setDrawColor(QColor(40, 170, 60));
    ASSERT_TRUE(dragPointer(origin + QPoint(850, 250), origin + QPoint(1200, 550)));
    drawing.settings.setDrawTool(DrawingTool::numberStamp);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(X11Test::movePointerTo(origin.x() + 950 + 80 * i, origin.y() + 700));
        ASSERT_TRUE(X11Test::clickButton(1));
    }
    ASSERT_TRUE(drawing.waitForItems(6));
    drawing.settings.setDrawTool(DrawingTool::select);
    X11Test::movePointerTo(origin.x() + 1600, origin.y() + 900);
    QTest::qWait(300);

    const QImage shot = drawing.window.screen()->grabWindow(0).toImage();
    shot.save(QStringLiteral(QUORLIN_BINARY_DIR "/drawing-window-x11.png"));
    const auto colourAt = [&](int x, int y) { return QColor(shot.pixel(origin.x() + x, origin.y() + y)); };
    EXPECT_GT(colourAt(450, 300).red(), 200);
    EXPECT_LT(colourAt(450, 300).blue(), 80);
    EXPECT_GT(colourAt(450, 525).blue(), 200);
    EXPECT_GT(colourAt(850, 400).green(), 140); // the rectangle's left edge
    EXPECT_EQ(drawing.storedItemCount(), 6);
}
