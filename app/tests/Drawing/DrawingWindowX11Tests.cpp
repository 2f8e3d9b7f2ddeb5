// The drawing window on a real X server: click-through while it does not take input, drawing
// while it does.
#include <QuorlinApp/Drawing/DrawingView.h>
#include <QuorlinApp/Drawing/DrawingWindow.h>
#include <QuorlinApp/Drawing/StandaloneDrawingCanvasSettings.h>

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Overlay/HaloWindow.h>
#include <QuorlinCore/Overlay/OverlaySettingsProviding.h>
#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Capture/LinuxDisplayFrameSource.h>

#include "App/DesktopProbe.h"
#include "PlatformModeScope.h"
#include "DrawingTestSupport.h"
#include "ForeignX11Window.h"
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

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
        return QuorlinTest::waitUntil([&] { return storedItemCount() >= count; });
    }

    StandaloneDrawingCanvasSettings settings;
    DrawingWindow window;
};

// Counts the paint events a widget gets while it lives.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* widget, int* count)
        : widget_(widget)
        , count_(count)
    {
        widget->installEventFilter(this);
    }
    ~PaintCounter() override { widget_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::Paint)
            ++*count_;
        return false;
    }

private:
    QWidget* widget_;
    int* count_;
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

// A picture of the screen without the canvas `*canvas` (set once it is made), as the application
// takes one without its live tools; `taken` counts the pictures.
DrawingWindow::ScreenPicture pictureWithoutCanvas(
    LinuxDisplayFrameSource& source, DrawingWindow* const& canvas, int* taken = nullptr)
{
    return [&source, &canvas, taken](QScreen* screen) {
        if (taken)
            ++*taken;
        DisplayFrameSource::Filter filter;
        filter.onlyLeftOutOwnWindows = QSet<quint32> { quint32(canvas->winId()) };
        return QPixmap::fromImage(source.grab(screen->geometry(), QSize(), filter));
    };
}

// A window of ours in one colour at `place`, as a pinned picture is; null when it does not show.
std::unique_ptr<QWidget> shownPin(const QRect& place, const QColor& colour)
{
    auto pin = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    pin->setGeometry(place);
    pin->setStyleSheet(QStringLiteral("background: %1").arg(colour.name()));
    pin->show();
    if (!QuorlinTest::waitUntil([&] { return X11Test::colourNear(X11Test::screenPixel(place.center()), colour, 12); }))
        return nullptr;
    return pin;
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawing.window, QuorlinTest::loadedMachineCeilingMs));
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawing.window, QuorlinTest::loadedMachineCeilingMs));
    QTest::qWait(100);

    const QPoint target = probe.centreOnRoot();
    ASSERT_TRUE(X11Test::movePointerTo(target.x(), target.y()));
    ASSERT_TRUE(X11Test::clickButton(1));
    ASSERT_TRUE(drawing.waitForItems(1));
    EXPECT_EQ(probe.nextButtonPress(300ms), std::nullopt);

    // Escape on the canvas ends drawing mode.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return drawing.window.drawingView()->hasFocus(); }));
    ASSERT_TRUE(X11Test::sendKeyCombination({}, 9));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !drawing.settings.isDrawMode(); }));
}

TEST(DrawingWindowX11, StrokesDrawnWithThePointerShowOnTheScreen)
{
    QUORLIN_REQUIRE_X11();
    ScreenDrawing drawing;
    drawing.settings.setDrawLineWidth(8);
    drawing.window.setActive(true, true, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawing.window, QuorlinTest::loadedMachineCeilingMs));
    QTest::qWait(100);
    const QPoint origin = drawing.window.geometry().topLeft();

    // The tool and the colour change as the palette changes them, once the canvas has taken the
    // gesture before: the pointer is the canvas's drag reader's until it has handed the release
    // over, and the presses and moves sent meanwhile wait at the server (which plays them back
    // where the pointer is by then), while a setting changed here acts at once.
    drawing.settings.setDrawColor(QColor(230, 40, 40));
    ASSERT_TRUE(dragPointer(origin + QPoint(200, 300), origin + QPoint(700, 300)));
    ASSERT_TRUE(drawing.waitForItems(1));
    drawing.settings.setDrawColor(QColor(40, 90, 230));
    ASSERT_TRUE(dragPointer(origin + QPoint(200, 400), origin + QPoint(700, 650)));
    ASSERT_TRUE(drawing.waitForItems(2));
    drawing.settings.setDrawTool(DrawingTool::rect);
    drawing.settings.setDrawColor(QColor(40, 170, 60));
    ASSERT_TRUE(dragPointer(origin + QPoint(850, 250), origin + QPoint(1200, 550)));
    ASSERT_TRUE(drawing.waitForItems(3));
    drawing.settings.setDrawTool(DrawingTool::numberStamp);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(X11Test::movePointerTo(origin.x() + 950 + 80 * i, origin.y() + 700));
        ASSERT_TRUE(X11Test::clickButton(1));
    }
    ASSERT_TRUE(drawing.waitForItems(6));
    drawing.settings.setDrawTool(DrawingTool::select);
    X11Test::movePointerTo(origin.x() + 1600, origin.y() + 900);

    // The screen shows the ink once the canvas has painted it and the compositing manager has
    // put it on the display, both late on a busy machine.
    QImage shot;
    const auto colourAt = [&](int x, int y) { return QColor(shot.pixel(origin.x() + x, origin.y() + y)); };
    const auto showsTheInk = [&] {
        shot = drawing.window.screen()->grabWindow(0).toImage();
        return colourAt(450, 300).red() > 200 && colourAt(450, 300).blue() < 80 && colourAt(450, 525).blue() > 200
            && colourAt(850, 400).green() > 140;
    };
    EXPECT_TRUE(QuorlinTest::waitUntil(showsTheInk));
    shot.save(QStringLiteral(QUORLIN_BINARY_DIR "/drawing-window-x11.png"));
    EXPECT_GT(colourAt(450, 300).red(), 200);
    EXPECT_LT(colourAt(450, 300).blue(), 80);
    EXPECT_GT(colourAt(450, 525).blue(), 200);
    EXPECT_GT(colourAt(850, 400).green(), 140); // the rectangle's left edge
    EXPECT_EQ(drawing.storedItemCount(), 6);
}

// A stroke drawn faster than the display shows frames keeps every place the pointer went through,
// not only the last one of each frame: a zigzag drawn in one burst of moves keeps its corners. The
// same on the next stroke of the launch, and when the application is busy as the stroke begins
// (the press and the first moves wait for it together).
TEST(DrawingWindowX11, AStrokeDrawnInABurstOfMovesKeepsEveryCorner)
{
    QUORLIN_REQUIRE_X11();
    ScreenDrawing drawing;
    drawing.window.setActive(true, true, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawing.window, QuorlinTest::loadedMachineCeilingMs));
    QTest::qWait(100);
    const QPoint origin = drawing.window.geometry().topLeft();
    const DrawingView* view = drawing.window.drawingView();

    for (int stroke = 0; stroke < 4; ++stroke) {
        const bool busyAtPress = stroke >= 2;
        QList<QPoint> corners;
        for (int i = 0; i < 16; ++i)
            corners << origin + QPoint(200 + 60 * i, 150 + 220 * stroke + (i % 2) * 150);
        ASSERT_TRUE(X11Test::movePointerTo(corners.first().x(), corners.first().y()));
        QTest::qWait(30);
        ASSERT_TRUE(X11Test::pressButton(1));
        if (!busyAtPress)
            QTest::qWait(30);
        for (const QPoint& corner : corners.mid(1))
            ASSERT_TRUE(X11Test::movePointerTo(corner.x(), corner.y()));
        ASSERT_TRUE(X11Test::releaseButton(1));
        ASSERT_TRUE(drawing.waitForItems(stroke + 1));

        const QList<DrawnItem> items = drawing.settings.blackboardPagesStore()->snapshot(0).items;
        ASSERT_EQ(items.size(), stroke + 1);
        const auto* brush = items.last().shape().as<DrawShape::Brush>();
        ASSERT_NE(brush, nullptr);
        const QList<QPointF> points = view->canvasGeometry().localPoints(brush->points);
        for (const QPoint& corner : corners) {
            const QPointF local = view->mapFromGlobal(QPointF(corner));
            const bool passed = std::any_of(points.begin(), points.end(), [&](const QPointF& p) {
                return std::hypot(p.x() - local.x(), p.y() - local.y()) < 2;
            });
            EXPECT_TRUE(passed) << "stroke " << stroke << (busyAtPress ? " (busy at the press)" : "") << " misses ("
                                << local.x() << ", " << local.y() << ")";
        }
    }
}

// While the pointer draws on the canvas, the canvas shows the display's halo over the ink and the
// overlay's own halo window stays off the screen; over a window of ours above the canvas, or once
// drawing ends, the overlay shows it again; a cleared pointer (a capture coming) takes it off the
// canvas at once. The same on every use in one launch.
TEST(DrawingWindowX11, TheCanvasCarriesTheHaloWhileThePointerDrawsOnIt)
{
    QUORLIN_REQUIRE_X11();
    FakeOverlaySettings haloSettings = DrawingTest::haloSettingsOf(30);
    OverlayWindow overlay(QGuiApplication::primaryScreen(), &haloSettings);
    overlay.show();
    ScreenDrawing drawing;
    drawing.window.setHaloPartner(&overlay);
    drawing.settings.setDrawLineWidth(6);
    const QPoint origin = drawing.window.geometry().topLeft();
    // A toolbar of ours above the canvas.
    QWidget bar(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    bar.setGeometry(QRect(origin + QPoint(1200, 600), QSize(200, 120)));
    bar.setStyleSheet(QStringLiteral("background: rgb(40, 40, 200)"));
    // Stacked above the canvas as our toolbars are.
    WindowStacker::shared().setLevel(&bar, drawing.window.level() + 1);

    // The overlay follows the pointer as the application's broadcaster feeds it.
    const auto follow = [&] {
        overlay.updateCursor(ScreenCoordinates::fromQt(QPointF(QCursor::pos()) + QPointF(0.5, 0.5)));
        drawing.window.refreshHaloCarriage();
    };
    const auto settle = [&](const std::function<bool()>& condition) {
        return QuorlinTest::waitUntil([&] {
            follow();
            return condition();
        });
    };
    // How much yellower than blue the screen is a little below the pointer (inside the halo).
    const auto yellowNear = [&](QPoint at) {
        const QImage shot = drawing.window.screen()->grabWindow(0).toImage();
        const QColor c = shot.pixelColor(at + QPoint(0, 10));
        return c.red() - c.blue();
    };

    for (int use = 1; use <= 3; ++use) {
        SCOPED_TRACE(testing::Message() << "use " << use);
        const QPoint start = origin + QPoint(200 + 100 * use, 300);
        ASSERT_TRUE(X11Test::movePointerTo(start.x(), start.y()));
        drawing.window.setActive(true, true, false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawing.window, QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(X11Test::movePointerBy(3, 3));
        ASSERT_TRUE(settle([&] { return drawing.window.carriesHalo(); }));
        EXPECT_TRUE(overlay.haloCarriedElsewhere());
        EXPECT_TRUE(overlay.haloWindow()->isParked());

        // A stroke: the halo follows the pointer on the canvas.
        ASSERT_TRUE(X11Test::pressButton(1));
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(X11Test::movePointerBy(15, 4));
            follow();
            QTest::qWait(10);
        }
        ASSERT_TRUE(X11Test::releaseButton(1));
        ASSERT_TRUE(drawing.waitForItems(use));
        const QPoint end = start + QPoint(303, 83);
        ASSERT_TRUE(settle([&] {
            const QPoint local = drawing.window.drawingView()->mapFromGlobal(QCursor::pos());
            return drawing.window.drawingView()->haloBounds().contains(local) && yellowNear(QCursor::pos()) > 80;
        })) << "no halo at the stroke's end " << end.x() << "," << end.y();
        EXPECT_TRUE(overlay.haloWindow()->isParked());

        // The pointer held still: its place reported again and again repaints nothing.
        QTest::qWait(100);
        int paints = 0;
        PaintCounter counter(drawing.window.drawingView(), &paints);
        for (int i = 0; i < 20; ++i) {
            follow();
            QTest::qWait(15);
        }
        EXPECT_EQ(paints, 0);

        // Over the toolbar the overlay's own window shows the halo, above the bar.
        bar.show();
        bar.raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(X11Test::movePointerTo(bar.geometry().center().x() - 3, bar.geometry().center().y()));
        ASSERT_TRUE(X11Test::movePointerBy(3, 0));
        ASSERT_TRUE(settle([&] { return !drawing.window.carriesHalo() && !overlay.haloWindow()->isParked(); }));
        EXPECT_TRUE(drawing.window.drawingView()->haloBounds().isEmpty());
        bar.hide();
        ASSERT_TRUE(X11Test::movePointerTo(start.x(), start.y() + 200));
        ASSERT_TRUE(X11Test::movePointerBy(3, 3));
        ASSERT_TRUE(settle([&] { return drawing.window.carriesHalo(); }));

        // The pointer cleared (as before a capture): off the canvas in the same turn.
        overlay.clearCursor();
        drawing.window.refreshHaloCarriage();
        EXPECT_TRUE(drawing.window.drawingView()->haloBounds().isEmpty());
        follow();
        EXPECT_FALSE(drawing.window.drawingView()->haloBounds().isEmpty());

        // Drawing ends: the overlay's window shows the halo again.
        drawing.window.setActive(false, false, false);
        EXPECT_FALSE(drawing.window.carriesHalo());
        EXPECT_FALSE(overlay.haloCarriedElsewhere());
        ASSERT_TRUE(settle([&] { return !overlay.haloWindow()->isParked(); }));
    }
    drawing.window.setHaloPartner(nullptr);
    EXPECT_FALSE(overlay.haloCarriedElsewhere());
}

// Without a compositing manager the canvas that takes the pointer paints a picture of the display
// under its ink, taken as drawing begins, with a bar of ours over it. When that bar goes or moves
// away, the place it leaves shows the desktop, not a picture of the bar; the canvas still draws
// there.
TEST(DrawingWindowX11, WithoutACompositorAPlaceABarLeavesShowsTheDesktop)
{
    QUORLIN_REQUIRE_X11();
    const NoCompositor noCompositor;
    ASSERT_TRUE(noCompositor.isGone());
    const QColor desktopColour(0x4a, 0x7a, 0x5a);
    const QColor barColour(200, 40, 160);
    const QColor inkColour(240, 200, 20);

    const struct {
        const char* name;
        // The bar's second place, or none: hidden.
        std::optional<QPoint> movedBy;
    } cases[] = {
        { "hidden", std::nullopt },
        { "moved", QPoint(420, 260) },
    };
    for (const auto& goes : cases) {
        SCOPED_TRACE(goes.name);
        ScreenDrawing drawing;
        drawing.settings.setDrawLineWidth(10);
        drawing.settings.setDrawColor(inkColour);
        const QRect display = drawing.window.geometry();
        ForeignX11Window desktop(display, QList<QColor>(4, desktopColour));
        ASSERT_TRUE(desktop.isValid());
        desktop.lower();
        const QRect place(display.topLeft() + QPoint(700, 300), QSize(240, 160));
        ASSERT_TRUE(X11Test::movePointerTo(display.left() + 200, display.bottom() - 200));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return X11Test::colourNear(X11Test::screenPixel(place.center()), desktopColour, 12); }));

        // Drawing begins: the canvas comes, then a bar of ours above it, as the palette and the
        // control bar do; the canvas's picture of the display is taken with the bar on it.
        QWidget bar(
            nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
        bar.setGeometry(place);
        bar.setStyleSheet(QStringLiteral("background: %1").arg(barColour.name()));
        WindowStacker::shared().setLevel(&bar, drawing.window.level() + 2);
        drawing.window.setActive(true, true, false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawing.window));
        WindowStacker::shared().orderFront(&bar);
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return drawing.window.drawingView()->hasBackdrop() && !drawing.window.showsNothing(); }));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return X11Test::colourNear(X11Test::screenPixel(place.center()), barColour, 12); }));

        if (goes.movedBy)
            bar.move(bar.pos() + *goes.movedBy);
        else
            bar.hide();
        const QRect left = QRegion(place).subtracted(bar.isVisible() ? bar.geometry() : QRect()).boundingRect();
        const QList<QPoint> probes { place.topLeft() + QPoint(12, 12), place.center() - QPoint(60, 40),
            place.bottomLeft() + QPoint(12, -12) };
        for (const QPoint& probe : probes)
            ASSERT_TRUE(left.contains(probe));
        QRgb seen = 0;
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] {
                return std::all_of(probes.cbegin(), probes.cend(), [&](const QPoint& probe) {
                    seen = X11Test::screenPixel(probe);
                    return X11Test::colourNear(seen, desktopColour, 12);
                });
            }))
            << "the place the bar left shows " << qPrintable(QColor(seen).name());
        if (bar.isVisible()) {
            EXPECT_TRUE(X11Test::colourNear(X11Test::screenPixel(bar.geometry().center()), barColour, 12));
        }

        // A stroke across that place shows there.
        const QPoint from = place.topLeft() + QPoint(-80, 80);
        ASSERT_TRUE(dragPointer(from, from + QPoint(220, 0)));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return drawing.storedItemCount() == 1; }));
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] { return X11Test::colourNear(X11Test::screenPixel(from + QPoint(120, 0)), inkColour, 40); }))
            << qPrintable(QColor(X11Test::screenPixel(from + QPoint(120, 0))).name());
        drawing.window.setActive(false, false, false);
    }
}

// Without a compositing manager, a canvas given a picture of the screen that leaves it out draws
// over that picture from the moment it takes the pointer, every time: it never steps aside for a
// picture to be taken, and its own ink of the use before is not in the picture (it shows once,
// drawn by the canvas). A window of ours beneath the canvas, which the picture keeps, shows.
TEST(DrawingWindowX11, WithoutACompositorAPictureWithoutTheCanvasShowsAtOnceOnEveryUse)
{
    QUORLIN_REQUIRE_X11();
    const NoCompositor noCompositor;
    ASSERT_TRUE(noCompositor.isGone());
    const QuorlinTest::PlatformModeScope realPlatform(false);
    const QColor desktopColour(0x3a, 0x5a, 0x8a);
    const QColor pinColour(40, 190, 120);
    const QColor inkColour(230, 60, 30);

    LinuxDisplayFrameSource source;
    if (!source.canLeaveOutOwnWindows())
        GTEST_SKIP() << "the X server cannot leave windows out of its pictures";
    StandaloneDrawingCanvasSettings settings;
    settings.setDrawLineWidth(12);
    settings.setDrawColor(inkColour);
    DrawingWindow* canvas = nullptr;
    int picturesTaken = 0;
    DrawingWindow window(QGuiApplication::primaryScreen(), &settings, pictureWithoutCanvas(source, canvas, &picturesTaken));
    canvas = &window;
    const QRect display = window.geometry();
    ForeignX11Window desktop(display, QList<QColor>(4, desktopColour));
    ASSERT_TRUE(desktop.isValid());
    desktop.lower();
    // A window of ours below the canvas.
    const QRect pinPlace(display.topLeft() + QPoint(300, 600), QSize(200, 120));
    const std::unique_ptr<QWidget> pin = shownPin(pinPlace, pinColour);
    ASSERT_TRUE(pin);
    ASSERT_TRUE(X11Test::movePointerTo(display.left() + 100, display.bottom() - 100));

    const QPoint strokeStart = display.topLeft() + QPoint(700, 300);
    for (int use = 1; use <= 3; ++use) {
        SCOPED_TRACE("use " + std::to_string(use));
        const int before = picturesTaken;
        window.setActive(true, true, false);
        // The picture is there as the canvas shows, with no moment of showing nothing.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window.isVisible() && window.drawingView()->hasBackdrop(); }));
        EXPECT_FALSE(window.showsNothing());
        EXPECT_EQ(picturesTaken, before + 1);
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] { return X11Test::colourNear(X11Test::screenPixel(pinPlace.center()), pinColour, 12); }))
            << "the window beneath shows " << qPrintable(QColor(X11Test::screenPixel(pinPlace.center())).name());
        // Where the earlier uses' strokes are not, the desktop.
        const QPoint clear = strokeStart + QPoint(100, 150);
        EXPECT_TRUE(X11Test::colourNear(X11Test::screenPixel(clear), desktopColour, 12))
            << qPrintable(QColor(X11Test::screenPixel(clear)).name());

        const QPoint from = strokeStart + QPoint(0, 40 * use);
        ASSERT_TRUE(dragPointer(from, from + QPoint(200, 0)));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window.drawingView()->hasBackdrop() && settings.blackboardPagesStore()->snapshot(0).items.size() == use; }));
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] { return X11Test::colourNear(X11Test::screenPixel(from + QPoint(100, 0)), inkColour, 40); }))
            << qPrintable(QColor(X11Test::screenPixel(from + QPoint(100, 0))).name());
        window.setActive(false, false, false);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window.drawingView()->hasBackdrop(); }));
    }

    // A bar of ours over the canvas, as the palette is, is in its picture; where the bar leaves,
    // the desktop shows at once, and the canvas never stops showing there.
    QWidget bar(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    const QRect barPlace(display.topLeft() + QPoint(1100, 200), QSize(240, 160));
    bar.setGeometry(barPlace);
    bar.setStyleSheet(QStringLiteral("background: %1").arg(pinColour.name()));
    WindowStacker::shared().setLevel(&bar, WindowLevel::drawingToolPalette);
    bar.show();
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return X11Test::colourNear(X11Test::screenPixel(barPlace.center()), pinColour, 12); }));
    window.setActive(true, true, false);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window.isVisible() && window.drawingView()->hasBackdrop(); }));
    QTest::qWait(100);
    const int before = picturesTaken;
    bar.hide();
    EXPECT_TRUE(QuorlinTest::waitUntil(
        [&] { return X11Test::colourNear(X11Test::screenPixel(barPlace.center()), desktopColour, 12); }))
        << "the place the bar left shows " << qPrintable(QColor(X11Test::screenPixel(barPlace.center())).name());
    EXPECT_FALSE(window.showsNothing());
    EXPECT_TRUE(window.mask().isEmpty()) << "the canvas stepped aside for a picture";
    EXPECT_EQ(picturesTaken, before + 1);
    window.setActive(false, false, false);
}

// Without a compositing manager the canvas paints a picture of the display under its ink, with a
// window of ours beneath it as it was then (a pinned picture). When that window closes or moves
// while the teacher draws, the place it left shows the desktop and its new place shows it, as
// they would through a see-through canvas; the canvas still draws there. Both ways of taking the
// picture: without the canvas in it, and from the screen once the canvas has stepped aside.
TEST(DrawingWindowX11, WithoutACompositorAWindowOfOursBeneathTheCanvasThatGoesOrMovesDoesNotStayInItsPicture)
{
    QUORLIN_REQUIRE_X11();
    const NoCompositor noCompositor;
    ASSERT_TRUE(noCompositor.isGone());
    const QuorlinTest::PlatformModeScope realPlatform(false);
    const QColor desktopColour(0x5a, 0x4a, 0x7a);
    const QColor pinColour(40, 190, 120);
    const QColor inkColour(230, 60, 30);
    LinuxDisplayFrameSource source;

    const struct {
        const char* name;
        bool pictureWithoutCanvas;
        // The pin's second place, or none: closed.
        std::optional<QPoint> movedBy;
    } cases[] = {
        { "picture without the canvas, closed", true, std::nullopt },
        { "picture without the canvas, moved", true, QPoint(500, -260) },
        { "picture from the screen, closed", false, std::nullopt },
        { "picture from the screen, moved", false, QPoint(500, -260) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pictureWithoutCanvas && !source.canLeaveOutOwnWindows())
            continue;
        StandaloneDrawingCanvasSettings settings;
        settings.setDrawLineWidth(12);
        settings.setDrawColor(inkColour);
        DrawingWindow* canvas = nullptr;
        DrawingWindow window(QGuiApplication::primaryScreen(), &settings,
            c.pictureWithoutCanvas ? pictureWithoutCanvas(source, canvas) : DrawingWindow::ScreenPicture());
        canvas = &window;
        const QRect display = window.geometry();
        ForeignX11Window desktop(display, QList<QColor>(4, desktopColour));
        ASSERT_TRUE(desktop.isValid());
        desktop.lower();
        const QRect pinPlace(display.topLeft() + QPoint(300, 600), QSize(200, 120));
        std::unique_ptr<QWidget> pin = shownPin(pinPlace, pinColour);
        ASSERT_TRUE(pin);
        ASSERT_TRUE(X11Test::movePointerTo(display.left() + 100, display.bottom() - 100));

        window.setActive(true, true, false);
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return window.isVisible() && window.drawingView()->hasBackdrop() && !window.showsNothing(); }));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return X11Test::colourNear(X11Test::screenPixel(pinPlace.center()), pinColour, 12); }));
        // The canvas follows the windows in its picture once it has its place among them.
        QTest::qWait(100);

        if (c.movedBy)
            pin->move(pin->pos() + *c.movedBy);
        else
            pin.reset();
        const QRect newPlace = pin ? pin->frameGeometry() : QRect();
        ASSERT_FALSE(newPlace.contains(pinPlace.center()));
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] { return X11Test::colourNear(X11Test::screenPixel(pinPlace.center()), desktopColour, 12); }))
            << "the place the window left shows " << qPrintable(QColor(X11Test::screenPixel(pinPlace.center())).name());
        if (pin) {
            EXPECT_TRUE(QuorlinTest::waitUntil(
                [&] { return X11Test::colourNear(X11Test::screenPixel(newPlace.center()), pinColour, 12); }))
                << "its new place shows " << qPrintable(QColor(X11Test::screenPixel(newPlace.center())).name());
        }

        // A stroke across the place it left shows there.
        const QPoint from = pinPlace.center() - QPoint(150, 0);
        ASSERT_TRUE(dragPointer(from, from + QPoint(200, 0)));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.blackboardPagesStore()->snapshot(0).items.size() == 1; }));
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] { return X11Test::colourNear(X11Test::screenPixel(from + QPoint(150, 0)), inkColour, 40); }))
            << qPrintable(QColor(X11Test::screenPixel(from + QPoint(150, 0))).name());
        window.setActive(false, false, false);
    }
}
