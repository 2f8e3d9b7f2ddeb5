// The built application, started as a user would start it, under the test X server with its
// window manager and tray: it must come up, put its icon into the tray, and quit cleanly from the
// icon's menu.
#include "DesktopProbe.h"

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <csignal>
#include <sys/types.h>

TEST(X11AppLaunch, StartsIntoTheTrayAndQuitsFromItsMenu)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";

    const DesktopProbe probe;
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    QProcess app;
    app.setProcessEnvironment(home.environment());
    QString log;
    QObject::connect(
        &app, &QProcess::readyReadStandardError, [&] { log += QString::fromUtf8(app.readAllStandardError()); });
    app.start(RunningApp::binaryPath(), {});
    ASSERT_TRUE(app.waitForStarted(QuorlinTest::loadedMachineCeilingMs));

    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.contains(QLatin1String("Quorlin: status item installed tray=yes"));
    })) << qPrintable(log);
    ASSERT_EQ(app.state(), QProcess::Running) << qPrintable(log);

    std::optional<QRect> icon;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (icon = probe.trayIcon(app.processId())).has_value(); }));
    ASSERT_EQ(app.state(), QProcess::Running) << qPrintable(log);

    // The menu is the one window that the click brings, once it has settled in its place and
    // size: the capture panel (another window of ours, which may come up late after the launch)
    // hides while the menu is open.
    // The launch brings its windows (the capture panel, else a bubble) in their own time, on its
    // own timers: a busy machine can hold them back for seconds, and a panel that came after the
    // click was taken for the menu. The click comes once the launch has told that it has shown
    // what it shows by itself, and the set of our windows has then stayed the same for a second
    // and a half.
    ASSERT_TRUE(waitUntilLaunchSettled(log)) << qPrintable(log);
    const std::optional<QStringList> settled = settledWindows([&] { return probe.appWindows(app.processId()); });
    ASSERT_TRUE(settled.has_value());
    const QStringList before = *settled;
    ASSERT_TRUE(probe.click(icon->center(), 3));
    // The click also brings the pointer overlay over the whole display (its ring around the click)
    // when it had left the screen: on a busy machine it may come well before the menu, and a
    // click meant for the menu's last item then fell through it onto the desktop.
    const QSize display = probe.displaySize();
    const auto newWindows = [&] {
        QStringList windows = probe.appWindows(app.processId());
        windows.removeIf([&](const QString& window) {
            return before.contains(window) || probe.windowRect(window).size() == display;
        });
        return windows;
    };
    std::optional<QRect> menu;
    QStringList seen;
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] {
            const QStringList windows = newWindows();
            seen.clear();
            for (const QString& window : windows) {
                const QRect rect = probe.windowRect(window);
                seen << QStringLiteral("%1 %2,%3 %4x%5")
                            .arg(window)
                            .arg(rect.x())
                            .arg(rect.y())
                            .arg(rect.width())
                            .arg(rect.height());
            }
            if (windows.size() != 1)
                return false;
            const QRect rect = probe.windowRect(windows.first());
            QTest::qWait(300);
            if (rect.isEmpty() || newWindows() != windows || probe.windowRect(windows.first()) != rect)
                return false;
            menu = rect;
            return true;
        }))
        << "new windows of ours: " << qPrintable(seen.join(QStringLiteral("; "))) << "\n"
        << qPrintable(log);
    ASSERT_EQ(app.state(), QProcess::Running) << qPrintable(log);

    // "Quit Quorlin" is the menu's last item.
    const QString chosen = seen.join(QStringLiteral("; "));
    ASSERT_TRUE(probe.click(QPoint(menu->center().x(), menu->bottom() - 10), 1));
    ASSERT_TRUE(app.waitForFinished(applicationExitCeilingMs)) << "taken for the menu: " << qPrintable(chosen) << "\n"
                                                               << qPrintable(log);
    log += QString::fromUtf8(app.readAllStandardError());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << qPrintable(log);
    EXPECT_TRUE(log.contains(QLatin1String("Quorlin: quit requested"))) << qPrintable(log);
    EXPECT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty());
}

TEST(X11AppLaunch, SecondLaunchHandsItsFileToTheRunningInstanceAndExits)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    QTemporaryDir folder;
    const QString deck = folder.filePath(QStringLiteral("Week 3 (draft).pdf"));
    QFile(deck).open(QIODevice::WriteOnly);

    const AppHome home;
    ASSERT_TRUE(home.isValid());
    RunningApp first(home.environment());
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return first.log().contains(QLatin1String("Quorlin: status item installed"));
    })) << qPrintable(first.log());

    RunningApp second(home.environment(), { deck });
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.process().waitForFinished(applicationExitCeilingMs)) << qPrintable(second.log());
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(second.log().contains(QLatin1String("handed over to the running instance")))
        << qPrintable(second.log());
    EXPECT_FALSE(second.log().contains(QLatin1String("status item installed"))) << "the second launch stays headless";

    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return first.log().contains(QStringLiteral("Quorlin: loadSlideDeck begin url=\"") + deck + QLatin1Char('"'));
    })) << qPrintable(first.log());
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(X11AppLaunch, TerminationSignalsRunTheNormalQuitPath)
{
    QUORLIN_REQUIRE_X11();
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(signalNumber);
        ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
        const AppHome home;
        ASSERT_TRUE(home.isValid());
        RunningApp app(home.environment());
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return app.log().contains(QLatin1String("Quorlin: status item installed"));
        })) << qPrintable(app.log());
        ASSERT_EQ(::kill(static_cast<pid_t>(app.processId()), signalNumber), 0);
        ASSERT_TRUE(app.process().waitForFinished(applicationExitCeilingMs)) << qPrintable(app.log());
        QCoreApplication::processEvents();
        const QString log = app.log() + QString::fromUtf8(app.process().readAllStandardError());
        EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit) << qPrintable(log);
        EXPECT_EQ(app.process().exitCode(), 0);
        EXPECT_TRUE(log.contains(QLatin1String("Quorlin: quit requested signal="))) << qPrintable(log);
        // The teardown ran to its end.
        EXPECT_TRUE(log.contains(QLatin1String("Quorlin: terminated"))) << qPrintable(log);
    }
}

TEST(X11AppLaunch, AStoppedInstanceKeepsItsPlaceAndTheNextLaunchWaitsForIt)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    QTemporaryDir folder;
    const QString deck = folder.filePath(QStringLiteral("Week 4.pdf"));
    QFile(deck).open(QIODevice::WriteOnly);

    const AppHome home;
    ASSERT_TRUE(home.isValid());
    RunningApp first(home.environment());
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return first.log().contains(QLatin1String("Quorlin: status item installed"));
    })) << qPrintable(first.log());
    const pid_t firstPid = static_cast<pid_t>(first.processId());
    ASSERT_EQ(::kill(firstPid, SIGSTOP), 0);

    // Longer than any reply timeout: the second launch neither takes over nor gives up yet (a
    // deliberate short wait for an end that must not come).
    RunningApp second(home.environment(), { deck });
    ASSERT_TRUE(second.started());
    EXPECT_FALSE(second.process().waitForFinished(4000)) << qPrintable(second.log());
    EXPECT_FALSE(second.log().contains(QLatin1String("status item installed"))) << qPrintable(second.log());
    EXPECT_EQ(runningInstances(RunningApp::binaryPath()).size(), 2);

    ASSERT_EQ(::kill(firstPid, SIGCONT), 0);
    ASSERT_TRUE(second.process().waitForFinished(applicationExitCeilingMs)) << qPrintable(second.log());
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(second.log().contains(QLatin1String("handed over to the running instance")))
        << qPrintable(second.log());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return first.log().contains(QStringLiteral("openFiles:) called with 1 files: \"") + deck + QLatin1Char('"'));
    })) << qPrintable(first.log());
    EXPECT_EQ(first.process().state(), QProcess::Running);
}
