// The built application's spotlight while the display's compositing manager is killed and started
// again, twice, as a user met it: the spotlight stays on the screen throughout, the desktop dimmed
// away from the pointer and clear around it, first through the frozen picture of the screen and then
// translucent again, without being switched off and on.
#include "App/DesktopProbe.h"
#include "ForeignX11Window.h"
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <optional>
#include <string>

namespace {

const QColor desktopColour(0x30, 0x60, 0x90);

// Waits until the screen shows the spotlight over the plain desktop: `far` dimmed (darker, not
// black) and `pointer` as the desktop is; on failure says what the two pixels were.
::testing::AssertionResult showsSpotlight(const QPoint& far, const QPoint& pointer)
{
    QRgb dimmed = 0;
    QRgb clear = 0;
    if (QuorlinTest::waitUntil([&] {
            dimmed = X11Test::screenPixel(far);
            clear = X11Test::screenPixel(pointer);
            return qBlue(dimmed) < desktopColour.blue() - 20 && qBlue(dimmed) > 16
                && X11Test::colourNear(clear, desktopColour, 12);
        }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "away from the pointer " << qPrintable(QColor(dimmed).name())
                                         << ", at the pointer " << qPrintable(QColor(clear).name())
                                         << "; the desktop is " << qPrintable(desktopColour.name());
}

} // namespace

TEST(SpotlightCompositorX11, TheSpotlightStaysOnWhileTheCompositingManagerIsKilledAndStartedAgain)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    ASSERT_TRUE(startCompositor()) << "the test starts on a composited display";
    const QRect display = QGuiApplication::primaryScreen()->geometry();
    ForeignX11Window desktop(display, QList<QColor>(4, desktopColour));
    ASSERT_TRUE(desktop.isValid());
    desktop.lower();
    const DesktopProbe probe;
    const AppHome home;
    ASSERT_TRUE(home.isValid());

    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("HotkeyManager: key grabs applied")); }))
        << qPrintable(log);
    ASSERT_TRUE(waitUntilLaunchSettled(log)) << qPrintable(log);

    // The pointer in the middle of the display; the capture panel and the tray lie at the top.
    const QPoint pointer = display.center();
    const QPoint far = display.topLeft() + QPoint(200, display.height() - 200);
    ASSERT_TRUE(X11Test::movePointerTo(pointer.x(), pointer.y()));
    ASSERT_TRUE(probe.type(QStringLiteral("ctrl+shift+s")));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("mode applied mode=spotlight")); }))
        << qPrintable(log);
    ASSERT_TRUE(showsSpotlight(far, pointer)) << "with the compositing manager";

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(stopCompositor());
        EXPECT_TRUE(showsSpotlight(far, pointer)) << "after the compositing manager was killed";
        ASSERT_TRUE(startCompositor());
        EXPECT_TRUE(showsSpotlight(far, pointer)) << "after the compositing manager came back";
        EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
    }
    // The pointer moves on: the clear circle goes with it (the live, translucent form).
    const QPoint moved = pointer + QPoint(300, 100);
    ASSERT_TRUE(X11Test::movePointerTo(moved.x(), moved.y()));
    EXPECT_TRUE(showsSpotlight(far, moved)) << "after the pointer moved";

    ASSERT_TRUE(probe.type(QStringLiteral("ctrl+shift+s")));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] {
        return X11Test::colourNear(X11Test::screenPixel(far), desktopColour, 12);
    })) << "the dimming stayed after the spotlight went";
}
