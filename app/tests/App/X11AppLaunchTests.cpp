// The built application, started as a user would start it, under the test X server with its
// window manager and tray: it must come up, put its icon into the tray, and quit cleanly from the
// icon's menu.
#include "DesktopProbe.h"

#include <TestEnvironment.h>

#include <gtest/gtest.h>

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

namespace {

const QString binaryPath = QStringLiteral(QUORLIN_BINARY_DIR "/bin/quorlin");

} // namespace

TEST(X11AppLaunch, StartsIntoTheTrayAndQuitsFromItsMenu)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(binaryPath).isExecutable()) << qPrintable(binaryPath);
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty());
    ASSERT_TRUE(runningInstances(binaryPath).isEmpty()) << "an earlier instance still runs";

    const DesktopProbe probe;
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QUORLIN_PLATFORM"));
    app.setProcessEnvironment(environment);
    QString log;
    QObject::connect(
        &app, &QProcess::readyReadStandardError, [&] { log += QString::fromUtf8(app.readAllStandardError()); });
    app.start(binaryPath, {});
    ASSERT_TRUE(app.waitForStarted(10000));

    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return log.contains(QLatin1String("Quorlin: status item installed tray=yes")); }, 15000));
    ASSERT_EQ(app.state(), QProcess::Running) << qPrintable(log);

    std::optional<QRect> icon;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (icon = probe.trayIcon(app.processId())).has_value(); }, 10000));
    ASSERT_EQ(app.state(), QProcess::Running) << qPrintable(log);

    ASSERT_TRUE(probe.click(icon->center(), 3));
    std::optional<QRect> menu;
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] { return (menu = probe.otherWindow(app.processId(), *icon)).has_value(); }, 10000));
    ASSERT_EQ(app.state(), QProcess::Running) << qPrintable(log);

    // "Quit Quorlin" is the menu's last item.
    ASSERT_TRUE(probe.click(QPoint(menu->center().x(), menu->bottom() - 10), 1));
    ASSERT_TRUE(app.waitForFinished(5000)) << qPrintable(log);
    log += QString::fromUtf8(app.readAllStandardError());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(log.contains(QLatin1String("Quorlin: quit requested"))) << qPrintable(log);
    EXPECT_TRUE(runningInstances(binaryPath).isEmpty());
}

TEST(X11AppLaunch, SecondLaunchHandsItsFileToTheRunningInstanceAndExits)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(runningInstances(binaryPath).isEmpty()) << "an earlier instance still runs";
    QTemporaryDir folder;
    const QString deck = folder.filePath(QStringLiteral("Week 3 (draft).pdf"));
    QFile(deck).open(QIODevice::WriteOnly);

    RunningApp first;
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return first.log().contains(QLatin1String("Quorlin: status item installed")); }, 15000))
        << qPrintable(first.log());

    RunningApp second(RunningApp::defaultEnvironment(), { deck });
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.process().waitForFinished(10000)) << qPrintable(second.log());
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(second.log().contains(QLatin1String("handed over to the running instance")))
        << qPrintable(second.log());
    EXPECT_FALSE(second.log().contains(QLatin1String("status item installed"))) << "the second launch stays headless";

    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return first.log().contains(QStringLiteral("Quorlin: loadSlideDeck begin url=") + deck); }, 5000))
        << qPrintable(first.log());
    EXPECT_EQ(first.process().state(), QProcess::Running);
}
