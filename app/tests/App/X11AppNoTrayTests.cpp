// The built application on a desktop without a tray host: it puts up its own handle, answers the
// handle's menu, brings the handle back when it is taken away, and moves into a tray that appears.
#include "DesktopProbe.h"

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <optional>

namespace {

class X11AppWithoutTray : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUORLIN_REQUIRE_X11();
        ASSERT_TRUE(server.isRunning());
        probe = std::make_unique<DesktopProbe>(server.environment());
        app.setProcessEnvironment(server.environment());
        QObject::connect(
            &app, &QProcess::readyReadStandardError, [this] { log += QString::fromUtf8(app.readAllStandardError()); });
        app.start(RunningApp::binaryPath(), {});
        ASSERT_TRUE(app.waitForStarted(QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return log.contains(QLatin1String("Quorlin: status item installed tray=no")); }));
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(applicationExitCeilingMs))
                app.kill();
            app.waitForFinished(QuorlinTest::loadedMachineCeilingMs);
        }
    }

    // The handle: the application's only visible window, a small square.
    std::optional<QRect> handle() const
    {
        for (const QString& window : probe->appWindows(app.processId())) {
            const QRect rect = probe->windowRect(window);
            if (rect.width() > 0 && rect.width() <= 40 && rect.height() <= 40)
                return rect;
        }
        return std::nullopt;
    }

    std::optional<QString> handleWindowId() const
    {
        for (const QString& window : probe->appWindows(app.processId())) {
            const QRect rect = probe->windowRect(window);
            if (rect.width() > 0 && rect.width() <= 40)
                return window;
        }
        return std::nullopt;
    }

    PrivateXServer server;
    std::unique_ptr<DesktopProbe> probe;
    QProcess app;
    QString log;
};

} // namespace

TEST_F(X11AppWithoutTray, HandleSitsTopRightAndItsMenuQuits)
{
    std::optional<QRect> square;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (square = handle()).has_value(); }));
    EXPECT_GT(square->x(), 1280 - 80);
    EXPECT_LT(square->y(), 40);

    // The launch brings its windows in their own time, on its own timers (a busy machine holds
    // them back for seconds), and one coming up while the menu is open would take it for the menu
    // (or close it): the click comes once the launch has told that it has shown what it shows by
    // itself and the set of our windows has then stayed the same for a second and a half; the menu
    // is the window that is new after it.
    ASSERT_TRUE(waitUntilLaunchSettled(log)) << qPrintable(log);
    const std::optional<QStringList> settled = settledWindows([&] { return probe->appWindows(app.processId()); });
    ASSERT_TRUE(settled.has_value());
    const QStringList before = *settled;
    const auto newWindow = [&]() -> std::optional<QRect> {
        for (const QString& window : probe->appWindows(app.processId())) {
            const QRect rect = probe->windowRect(window);
            if (!before.contains(window) && !rect.isEmpty() && rect.size() != probe->displaySize())
                return rect;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(probe->click(square->center(), 3));
    // The menu is clicked once it has kept its place and size for half a second: on a busy machine
    // it can be mapped before its last resize, and a click near its bottom then lands beside Quit.
    // (The probe looks every few milliseconds: the same answer twice in a row proves nothing.)
    std::optional<QRect> menu;
    QElapsedTimer unchanged;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const std::optional<QRect> now = newWindow();
        if (now != menu || !unchanged.isValid()) {
            menu = now;
            unchanged.start();
        }
        return menu.has_value() && unchanged.elapsed() >= 500;
    }));
    ASSERT_TRUE(probe->click(QPoint(menu->center().x(), menu->bottom() - 10), 1));
    ASSERT_TRUE(app.waitForFinished(applicationExitCeilingMs)) << qPrintable(log);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty());
}

TEST_F(X11AppWithoutTray, HandleTakenAwayComesBack)
{
    // The unmap has been carried out once the call returns. The application puts the handle back
    // as soon as it hears of the unmap, maybe before anyone could see it gone, so the test does
    // not wait to see it off the screen (a wait that could outlast its ceiling on a busy machine)
    // and only waits for it to be shown again, several times in one launch.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::optional<QString> window;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (window = handleWindowId()).has_value(); }));
        ASSERT_TRUE(probe->unmapWindow(*window));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return handle().has_value(); }));
    }
}

TEST_F(X11AppWithoutTray, MovesIntoATrayThatAppears)
{
    QProcess trayer;
    trayer.setProcessEnvironment(server.environment());
    trayer.start(QStringLiteral("trayer"),
        { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
            QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
            QStringLiteral("24") });
    ASSERT_TRUE(trayer.waitForStarted(QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: status item installed tray=yes")); }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return probe->trayIcon(app.processId()).has_value(); }));
    // The tray goes again: the handle of our own comes back.
    trayer.terminate();
    trayer.waitForFinished(QuorlinTest::loadedMachineCeilingMs);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.count(QLatin1String("Quorlin: status item installed tray=no")) >= 2;
    })) << qPrintable(log);
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return handle().has_value(); }));
}
