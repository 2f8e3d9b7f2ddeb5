// The live tools on a real X server: the per-display windows follow the displays as they come
// and go, and the built application draws on the screen from its hotkey.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Controller/ModeController.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Controller/SystemHotkeys.h>
#include <QuorlinApp/Drawing/DrawingWindow.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Hotkeys/HotkeyCommand.h>
#include <QuorlinCore/Hotkeys/HotkeyKeyCombo.h>

#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>

#include "App/DesktopProbe.h"
#include "ForeignX11Window.h"
#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every screen has exactly one window of each built family, keyed by its display, covering it.
void expectOneSetPerDisplay(const PerDisplayWindowSet& windows)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(windows.overlayWindows().size(), screens.size());
    ASSERT_EQ(windows.drawingWindows().size(), screens.size());
    ASSERT_EQ(windows.zoomWindows().size(), screens.size());
    ASSERT_EQ(windows.lectureBackdrops().size(), screens.size());
    EXPECT_EQ(windows.windowCount(), 4 * screens.size());
    QSet<quint32> displays;
    for (QScreen* screen : screens) {
        const quint32 display = DisplayIdentity::displayID(screen);
        EXPECT_NE(display, 0u) << qPrintable(screen->name());
        displays.insert(display);
        OverlayWindow* overlay = windows.overlayWindow(display);
        DrawingWindow* drawing = windows.drawingWindow(display);
        ZoomWindow* zoom = windows.zoomWindow(display);
        ASSERT_TRUE(overlay && drawing && zoom) << qPrintable(screen->name());
        EXPECT_EQ(overlay->targetScreen(), screen);
        EXPECT_EQ(drawing->targetScreen(), screen);
        EXPECT_EQ(zoom->targetScreen(), screen);
        EXPECT_EQ(overlay->geometry(), screen->geometry());
        QWidget* backdrop = windows.lectureBackdrop(display);
        ASSERT_NE(backdrop, nullptr) << qPrintable(screen->name());
        EXPECT_EQ(backdrop->geometry(), screen->geometry());
    }
    EXPECT_EQ(displays.size(), screens.size()) << "one display identifier per screen";
}

using namespace X11Test::Keycodes;

} // namespace

TEST(LiveToolsX11, WindowsFollowTheDisplaysAndIgnoreUnchangedFrames)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    AppDelegate::Environment environment;
    // The hotkey manager watches nothing here: no keys are taken from the shared X server.
    environment.makeInputMonitor = [] { return std::make_unique<FakeGlobalInputMonitor>(); };
    AppDelegate delegate(environment);
    delegate.applicationDidFinishLaunching();
    expectOneSetPerDisplay(delegate.windowSet());

    {
        X11Test::SplitMonitors split(QStringLiteral("LIVETOOLS"));
        ASSERT_TRUE(split.isSet());
        ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.windowSet().overlayWindows().size() == 2; }));
        expectOneSetPerDisplay(delegate.windowSet());
        const quint32 left = DisplayIdentity::displayID(QGuiApplication::screens().at(0));
        const quint32 right = DisplayIdentity::displayID(QGuiApplication::screens().at(1));
        EXPECT_NE(left, right);
        EXPECT_EQ(delegate.windowSet().overlayWindow(right)->geometry().left(),
            QGuiApplication::primaryScreen()->geometry().width());

        // A notification that leaves every frame as it was rebuilds nothing.
        QTest::qWait(300);
        const int rebuilds = delegate.rebuildCount();
        const auto overlays = delegate.windowSet().overlayWindows();
        delegate.screensChanged();
        delegate.screensChanged();
        QTest::qWait(200);
        EXPECT_EQ(delegate.rebuildCount(), rebuilds);
        EXPECT_EQ(delegate.windowSet().overlayWindows(), overlays);
    }
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.windowSet().overlayWindows().size() == 1; }));
    expectOneSetPerDisplay(delegate.windowSet());
    delegate.applicationWillTerminate();
}

TEST(LiveToolsX11, TheApplicationDrawsFromItsHotkeyAndEscapeEndsDrawing)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    // Settings of its own: the earlier cases of this process leave theirs (a drawing tool that
    // draws no stroke among them) in the process's settings file.
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: mode applied mode=none")); }))
        << qPrintable(log);
    // The keys act once they are ours.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("HotkeyManager: key grabs applied")); }))
        << qPrintable(log);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint from = screen.topLeft() + QPoint(400, 500);
    const QPoint to = screen.topLeft() + QPoint(1100, 560);
    ASSERT_TRUE(X11Test::movePointerTo(from.x(), from.y()));
    ASSERT_TRUE(X11Test::sendKeyCombination({ controlKey, shiftKey }, dKey));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: mode applied mode=draw")); }))
        << qPrintable(log);
    // The picture before the stroke, once the drawing windows have painted: on a busy machine
    // their faint tint reaches the screen some time after the mode changed.
    const QPoint away = QPoint(1500, 200);
    QImage before = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    int unchanged = 0;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        QTest::qWait(150);
        const QImage now = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        unchanged = now.pixel(away) == before.pixel(away) ? unchanged + 1 : 0;
        before = now;
        return unchanged >= 3;
    }));

    // A synthetic drag draws one stroke.
    QStringList drag { QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
        QStringLiteral("mousedown"), QStringLiteral("1") };
    ASSERT_TRUE(xdotool(drag));
    for (int step = 1; step <= 14; ++step) {
        const QPoint p = from + (to - from) * step / 14;
        ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()) }));
    }
    ASSERT_TRUE(xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") }));
    ASSERT_TRUE(X11Test::movePointerTo(screen.left() + 200, screen.top() + 900));

    // Along the stroke the screen changes (once the stroke has reached the screen); away from it,
    // it does not.
    QImage shot;
    int changed = 0;
    EXPECT_TRUE(QuorlinTest::waitUntil([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        changed = pointsChangedAlong(before, shot, from - screen.topLeft(), to - screen.topLeft(), 2, 12, 14);
        return changed >= 9;
    })) << "the stroke shows along the drag: "
        << changed << " of 11 places";
    shot.save(QStringLiteral(QUORLIN_BINARY_DIR "/live-tools-draw-x11.png"));
    EXPECT_EQ(before.pixel(away), shot.pixel(away));

    ASSERT_TRUE(X11Test::sendKeyCombination({}, escapeKey));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] {
        return log.count(QLatin1String("Quorlin: mode applied mode=none")) >= 2;
    })) << qPrintable(log);
    EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
}

// Two displays side by side, drawing tools on the left one: with the pointer on the right display
// the plain drawing keys do nothing there, the Alt letters still pick tools.
TEST(LiveToolsX11, DrawingKeysFollowThePointersDisplay)
{
    QUORLIN_REQUIRE_X11();
    X11Test::SplitMonitors split(QStringLiteral("LIVETOOLS"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    AppDelegate::Environment environment;
    environment.makeInputMonitor = [] { return std::make_unique<FakeGlobalInputMonitor>(); };
    AppDelegate delegate(environment);
    delegate.applicationDidFinishLaunching();
    delegate.settings()->setMode(OverlayMode::draw);

    QScreen* left = QGuiApplication::screens().at(0);
    QScreen* right = QGuiApplication::screens().at(1);
    QPointF pointer;
    SystemHotkeys& keys = delegate.systemHotkeys();
    keys.hooks.selectedDrawingToolScreen = [left] { return left; };
    keys.hooks.pointerLocation = [&pointer] { return pointer; };
    const HotkeyKeyCombo plainV(9, HotkeyModifiers());
    const HotkeyKeyCombo altV(9, HotkeyModifiers::option());
    const QString select = HotkeyCommand::drawTool(DrawingTool::select).dispatchIdentifier();
    const auto identifier = [&](const HotkeyKeyCombo& combo) {
        const auto command = keys.drawingModeHotkey(combo, false);
        return command ? command->dispatchIdentifier() : QStringLiteral("-");
    };

    pointer = ScreenCoordinates::fromQt(QPointF(right->geometry().center()));
    EXPECT_EQ(identifier(plainV), QStringLiteral("-")) << "plain V on the other display";
    EXPECT_EQ(identifier(altV), select) << "Alt+V works wherever the pointer is";
    pointer = ScreenCoordinates::fromQt(QPointF(left->geometry().center()));
    EXPECT_EQ(identifier(plainV), select);
    EXPECT_EQ(identifier(altV), select);
    delegate.applicationWillTerminate();
}

// Without a compositing manager the spotlight dims a picture of the display. That picture leaves
// out the live tools' own surfaces only: a window of ours beneath the overlay (a pinned picture,
// a bar) shows under the dimming, as what the screen shows there, on every use.
TEST(LiveToolsX11, WithoutACompositorTheSpotlightDimsOurOtherWindowsToo)
{
    QUORLIN_REQUIRE_X11();
    const NoCompositor noCompositor;
    ASSERT_TRUE(noCompositor.isGone());
    const QColor desktopColour(0x30, 0x60, 0x90);
    const QColor pinColour(60, 200, 90);
    const QRect display = QGuiApplication::primaryScreen()->geometry();
    ForeignX11Window desktop(display, QList<QColor>(4, desktopColour));
    ASSERT_TRUE(desktop.isValid());
    desktop.lower();

    AppDelegate::Environment environment;
    environment.makeInputMonitor = [] { return std::make_unique<FakeGlobalInputMonitor>(); };
    AppDelegate delegate(environment);
    delegate.applicationDidFinishLaunching();
    QWidget pin(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    const QRect pinPlace(display.topLeft() + QPoint(200, 200), QSize(240, 160));
    pin.setGeometry(pinPlace);
    pin.setStyleSheet(QStringLiteral("background: %1").arg(pinColour.name()));
    pin.show();
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return X11Test::colourNear(X11Test::screenPixel(pinPlace.center()), pinColour, 12); }));
    // The pointer far from the pin: the pin lies in the dimmed part.
    ASSERT_TRUE(X11Test::movePointerTo(display.left() + 1400, display.top() + 700));
    const QPoint onDesktop = display.topLeft() + QPoint(700, 250);

    for (int use = 1; use <= 2; ++use) {
        SCOPED_TRACE("use " + std::to_string(use));
        delegate.modeController().toggleMode(OverlayMode::spotlight);
        QRgb desk = 0;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            desk = X11Test::screenPixel(onDesktop);
            return qBlue(desk) < desktopColour.blue() - 20;
        })) << "the desktop was never dimmed: " << qPrintable(QColor(desk).name());
        // The pin under the same dimming: dimmer than itself, still green, not the desktop's blue.
        const QColor pinDimmed(X11Test::screenPixel(pinPlace.center()));
        EXPECT_LT(pinDimmed.green(), pinColour.green() - 20) << qPrintable(pinDimmed.name());
        EXPECT_GT(pinDimmed.green(), pinDimmed.blue()) << "the pin left the picture: " << qPrintable(pinDimmed.name());
        delegate.modeController().toggleMode(OverlayMode::spotlight);
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return X11Test::colourNear(X11Test::screenPixel(onDesktop), desktopColour, 12); }));
    }
    delegate.applicationWillTerminate();
}
