// The capture panel that the built application shows as it starts, as a user meets it: it comes
// with the keyboard, so that Escape, pressed and let go as on a keyboard, closes it at once,
// without a click in it first. Three launches, each on its own.
#include "DesktopProbe.h"
#include "X11Keycodes.h"

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The panel: the application's visible window 404 pixels wide.
std::optional<QString> panelWindow(const DesktopProbe& probe, qint64 pid)
{
    for (const QString& window : probe.appWindows(pid)) {
        if (probe.windowRect(window).width() == 404)
            return window;
    }
    return std::nullopt;
}

// The window that has the keyboard now, as xdotool names it.
QString focusedWindow(const DesktopProbe& probe)
{
    return probe.xdotool({ QStringLiteral("getwindowfocus"), QStringLiteral("-f") }).value_or(QString()).trimmed();
}

} // namespace

TEST(X11LaunchPanel, EscapeClosesThePanelOfEachLaunchAtOnce)
{
    QUORLIN_REQUIRE_X11();
    const DesktopProbe probe;
    for (int launch = 1; launch <= 3; ++launch) {
        SCOPED_TRACE(launch);
        ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
        const AppHome home;
        ASSERT_TRUE(home.isValid());
        RunningApp app(home.environment());
        ASSERT_TRUE(app.started());

        std::optional<QString> panel;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (panel = panelWindow(probe, app.processId())).has_value(); }))
            << qPrintable(app.log());
        // The panel takes the keyboard as it comes; nothing of the user's has been clicked.
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return focusedWindow(probe) == *panel; }))
            << "focus is on " << qPrintable(focusedWindow(probe)) << ", the panel is " << qPrintable(*panel);

        ASSERT_TRUE(X11Test::typeKeyCombination({}, X11Test::Keycodes::escapeKey));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !panelWindow(probe, app.processId()); }))
            << "the panel is still up after Escape";
        EXPECT_TRUE(app.quit());
    }
}
