// The built application on a bare X desktop: no compositing manager, no window manager, no
// wallpaper picture, only a plain background colour. The spotlight dims the desktop and keeps it
// clear around the pointer, a toast shows over the desktop as it is, and the area selector's
// colour pick reads the desktop's real colour: nothing turns black.
#include "DesktopProbe.h"

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QColor plainDesktop(0x33, 0x66, 0xaa);

} // namespace

TEST(X11NoCompositor, SpotlightToastAndColourPickShowTheBareDesktop)
{
    QUORLIN_REQUIRE_X11();
    PrivateXServer server;
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = RunningApp::defaultEnvironment();
    const QProcessEnvironment bare = server.environment();
    environment.insert(QStringLiteral("DISPLAY"), bare.value(QStringLiteral("DISPLAY")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    const DesktopProbe probe(environment);
    ASSERT_TRUE(probe.run(QStringLiteral("xsetroot"), { QStringLiteral("-solid"), plainDesktop.name() }));

    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: mode applied mode=none")); }))
        << qPrintable(log);
    QTest::qWait(800);
    const QPoint centre(640, 400);
    ASSERT_TRUE(probe.warp(centre));

    // The spotlight: dimmed away from the pointer, the desktop itself around it.
    ASSERT_TRUE(probe.type(QStringLiteral("ctrl+shift+s")));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.contains(QLatin1String("Quorlin: mode applied mode=spotlight"));
    })) << qPrintable(log);
    QImage shot;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        shot = probe.screenshot(folder);
        return !shot.isNull() && shot.pixelColor(100, 100) != plainDesktop;
    })) << "the spotlight never dimmed the desktop";
    const QColor dimmed = shot.pixelColor(100, 100);
    EXPECT_LT(dimmed.blue(), plainDesktop.blue());
    EXPECT_GT(dimmed.blue(), 20) << "dimmed, not black";
    EXPECT_EQ(shot.pixelColor(centre), plainDesktop) << "clear around the pointer";
    ASSERT_TRUE(probe.type(QStringLiteral("ctrl+shift+s")));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.count(QLatin1String("Quorlin: mode applied mode=none")) >= 2;
    })) << qPrintable(log);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        shot = probe.screenshot(folder);
        return !shot.isNull() && shot.pixelColor(100, 100) == plainDesktop;
    })) << "the dimming stayed after the spotlight went";

    // The selector's colour pick reads the desktop's colour, and its toast shows over the desktop
    // as it is: its corners are the desktop, its face is dark.
    ASSERT_TRUE(probe.type(QStringLiteral("alt+shift+4")));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return !probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Area Selector$") }).isEmpty();
    })) << qPrintable(log);
    QTest::qWait(300);
    ASSERT_TRUE(probe.type(QStringLiteral("ctrl+c")));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: toast text=Color #")); }))
        << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("Quorlin: toast text=Color %1 copied").arg(plainDesktop.name().toUpper())))
        << qPrintable(log);
    // The toast: 52 high, 80 above the bottom of the 1280 × 800 screen, centred.
    const QRect toast(640 - 160, 800 - 80 - 52, 320, 52);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        shot = probe.screenshot(folder);
        return !shot.isNull() && shot.pixelColor(toast.center() + QPoint(-140, 0)).blue() < 60;
    })) << "no toast on the screen";
    EXPECT_EQ(shot.pixelColor(toast.topLeft() + QPoint(1, 1)), plainDesktop) << "the toast's corner is not the desktop";
    EXPECT_EQ(shot.pixelColor(toast.bottomRight() - QPoint(1, 1)), plainDesktop);
    EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
}
