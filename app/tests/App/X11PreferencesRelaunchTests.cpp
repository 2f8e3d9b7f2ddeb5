// A user resets the preferences from the window the tray menu opens: Quorlin comes back as a new
// process with the defaults, the old one gone, and the session folder kept.
#include "DesktopProbe.h"

#include <QuorlinApp/App/ApplicationRelauncher.h>

#include <TestEnvironment.h>

#include <QuorlinCore/Defaults/UserDefaults.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Ends a detached instance the test started indirectly.
struct InstanceReaper {
    QString pid;
    ~InstanceReaper()
    {
        if (pid.isEmpty())
            return;
        // As long as any instance the test started gets to end (its leak check included), and
        // gone for good before the next case starts.
        ::kill(pid_t(pid.toLongLong()), SIGTERM);
        if (!ApplicationRelauncher::waitForExit(pid.toLongLong(), applicationExitCeilingMs)) {
            ::kill(pid_t(pid.toLongLong()), SIGKILL);
            ApplicationRelauncher::waitForExit(pid.toLongLong(), QuorlinTest::loadedMachineCeilingMs);
        }
    }
};

} // namespace

TEST(X11PreferencesRelaunch, ResetFromTheWindowRestartsWithDefaultsAndKeepsTheSessionFolder)
{
    QUORLIN_REQUIRE_X11();
    const QString binary = RunningApp::binaryPath();
    ASSERT_TRUE(runningInstances(binary).isEmpty()) << "an earlier instance still runs";

    // The user's stored preferences: a changed spotlight and a chosen session folder.
    QTemporaryDir home;
    const QString sessions = home.filePath(QStringLiteral("Talks"));
    QDir().mkpath(sessions);
    const QString config = home.filePath(QStringLiteral("config"));
    {
        UserDefaults store(config + QStringLiteral("/tarnel/quorlin.json"));
        store.setValue(QStringLiteral("AppleLanguages"), QStringList { QStringLiteral("en") });
        store.setValue(QStringLiteral("spotlightRadius"), 222.0);
        store.setValue(QStringLiteral("sessionStoragePath"), sessions);
        store.sync();
    }
    QProcessEnvironment environment = RunningApp::defaultEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);

    const DesktopProbe probe(environment);
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("Quorlin: status item installed tray=yes"));
    })) << qPrintable(app.log());
    std::optional<QRect> icon;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (icon = probe.trayIcon(app.processId())).has_value(); }));

    // The tray menu's first item opens the preferences.
    // The menu is the window that the right click brings, once the launch has brought its own (the
    // capture panel comes under the icon in its own time).
    ASSERT_TRUE(waitUntilLaunchSettled(app.log())) << qPrintable(app.log());
    const QStringList windowsBefore = probe.appWindows(app.processId());
    ASSERT_TRUE(probe.click(icon->center(), 3));
    std::optional<QRect> menu;
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] { return (menu = probe.addedWindow(app.processId(), windowsBefore)).has_value(); }));
    ASSERT_TRUE(probe.click(QPoint(menu->center().x(), menu->top() + 12), 1));
    QStringList windows;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        windows = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Preferences$") });
        return !windows.isEmpty();
    })) << qPrintable(app.log());
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return app.log().contains(QLatin1String("Quorlin: PreferencesView.onAppear (policy=0)")); }));
    const QRect window = probe.windowRect(windows.first());
    ASSERT_EQ(window.size(), QSize(900, 680));

    // "Reset Preferences" sits at the right end of the 30-pixel header. Window managers differ in
    // what they report as the client's top, so the click tries the header's band from its middle
    // out (nothing there but the header and the frame).
    // The capture panel (also named "Quorlin") hid while the tray menu was open and comes back in
    // its own time: the alert is told from it once the set of such windows has stayed the same
    // for a second and a half.
    const std::optional<QStringList> settled
        = settledWindows([&] { return probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin$") }); });
    ASSERT_TRUE(settled.has_value());
    const QStringList before = *settled;
    const auto alertShown = [&] {
        const QStringList now = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin$") });
        for (const QString& window : now) {
            if (!before.contains(window))
                return true;
        }
        return false;
    };
    bool shown = false;
    for (const int y : { 15, -6, 5, 25, -15 }) {
        ASSERT_TRUE(probe.click(QPoint(window.right() - 60, window.top() + y), 1));
        if ((shown = QuorlinTest::waitUntil(alertShown, 1500)))
            break;
    }
    ASSERT_TRUE(shown) << qPrintable(app.log());
    // The alert's first button (left of "Cancel") is the reset.
    QString alert;
    for (const QString& candidate : probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin$") })) {
        if (!before.contains(candidate))
            alert = candidate;
    }
    // Its buttons are clicked once it has kept its place and size for half a second: it can be
    // mapped before its last resize, and a click near its bottom then misses the button.
    QRect alertRect;
    QElapsedTimer unchanged;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const QRect now = probe.windowRect(alert);
        if (now != alertRect || !unchanged.isValid()) {
            alertRect = now;
            unchanged.start();
        }
        return !alertRect.isEmpty() && unchanged.elapsed() >= 500;
    }));
    const QString oldPid = QString::number(app.processId());
    bool finished = false;
    for (const int dy : { -24, -45, -3 }) {
        ASSERT_TRUE(probe.click(QPoint(alertRect.left() + 100, alertRect.bottom() + dy), 1));
        if ((finished = app.process().waitForFinished(2500)))
            break;
        // The alert has gone: the reset was taken, and the instance ends (a sanitized build
        // takes seconds to).
        if (!alertShown()) {
            finished = app.process().waitForFinished(applicationExitCeilingMs);
            break;
        }
    }
    ASSERT_TRUE(finished) << qPrintable(app.log());
    EXPECT_EQ(app.process().exitCode(), 0);
    QStringList running;
    InstanceReaper reaper;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        running = runningInstances(binary);
        return running.size() == 1 && running.first() != oldPid;
    })) << running.join(' ').toStdString();
    reaper.pid = running.first();

    UserDefaults store(config + QStringLiteral("/tarnel/quorlin.json"));
    store.sync();
    EXPECT_DOUBLE_EQ(store.value(QStringLiteral("spotlightRadius")).toDouble(), 130.0);
    EXPECT_EQ(store.value(QStringLiteral("sessionStoragePath")).toString(), sessions);

    // The new instance is the running one: it takes the single-instance channel after the old
    // one ended (a later launch hands over to it).
    RunningApp later(environment);
    ASSERT_TRUE(later.started());
    ASSERT_TRUE(later.process().waitForFinished(applicationExitCeilingMs));
    EXPECT_TRUE(later.log().contains(QLatin1String("handed over to the running instance"))) << qPrintable(later.log());
}
