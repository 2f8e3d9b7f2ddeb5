// The capture panel on the test X server, driven as a user drives it: a click on the status handle
// in the tray shows the panel under it, a click on the Area tile runs the area capture command.
#include "MemoryCapturePanelSettings.h"
#include <QuorlinApp/CapturePanel/CapturePanelHost.h>
#include <QuorlinApp/CapturePanel/CapturePanelWindow.h>
#include <QuorlinApp/CapturePanel/IconTileButton.h>
#include <QuorlinApp/StatusItem/StatusHandle.h>
#include <QuorlinApp/StatusItem/StatusItemController.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Windows/WindowFrameService.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <functional>

#include <QDeadlineTimer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

namespace {

// Moves the pointer there and clicks, as the X server's own input. (No --sync: it waits for ever
// when the pointer is already there; the server takes the move before the click anyway.)
bool click(const QPoint& point)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"),
            QStringLiteral("1") });
    return process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Lets the event loop run until the condition holds or the time is up (X round trips, the tray).

} // namespace

TEST(X11CapturePanel, AClickOnTheHandleShowsThePanelAndTheAreaTileRunsItsCommand)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty());
    QStringList log;
    const QuorlinLogSink previous = setQuorlinLogSink([&](const QString& line) { log << line; });

    MemoryCapturePanelSettings settings;
    std::unique_ptr<CapturePanelHost> host;
    StatusItemController::Actions actions;
    actions.toggleCapturePanel = [&](const QRect& anchor) {
        host->toggleCapturePanel(anchor.isEmpty() ? std::nullopt : std::optional<QRect>(anchor));
    };
    StatusItemController statusItem(actions);
    // The area capture is not built here: its button reports that.
    host = std::make_unique<CapturePanelHost>(
        settings, CapturePanelHost::statusItemOf(statusItem), CapturePanelHost::Commands {});
    statusItem.setupMenuBar();

    // The handle sits in the tray (top right) once the tray has embedded it; until then its window
    // stands alone at the screen's origin. The tray may still shuffle its icons (those of programs
    // that just ended go away): wait until the handle has kept its place for a moment.
    QRect handle;
    QRect lastSeen;
    int steady = 0;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        handle = statusItem.statusItemAnchorRect();
        steady = (handle == lastSeen && !handle.isEmpty() && handle.topLeft() != QPoint(0, 0)) ? steady + 1 : 0;
        lastSeen = handle;
        return steady >= 15;
    }));
    ASSERT_EQ(statusItem.handle()->kind(), QStringLiteral("tray"));

    ASSERT_TRUE(click(handle.center()));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return host->isCapturePanelVisible(); }));
    CapturePanelWindow* panel = host->capturePanel();
    // Hanging under the handle, kept 6 points inside the screen's right edge, where the server has it.
    const QPoint expected = host->capturePanelOrigin(handle);
    EXPECT_EQ(expected.x(), panel->screen()->availableGeometry().right() + 1 - 404 - 6);
    EXPECT_GE(expected.y(), handle.bottom());
    std::optional<QRect> onServer;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        onServer = WindowFrameService::shared().globalFrame(panel->windowHandle());
        return onServer && onServer->topLeft() == expected;
    })) << (onServer ? onServer->x() : -1)
        << "," << (onServer ? onServer->y() : -1);
    EXPECT_EQ(onServer->size(), panel->size());
    EXPECT_EQ(onServer->width(), 404);

    auto* area = panel->findChild<IconTileButton*>(QStringLiteral("AreaTile"));
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->isVisible());
    const QPoint tile = area->mapToGlobal(area->rect().center());
    log.clear();
    ASSERT_TRUE(click(tile));
    const QString areaLine = QStringLiteral("Quorlin: panel command unavailable command=captureScreenshotArea");
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(areaLine); }));
    EXPECT_EQ(log.count(areaLine), 1);
    // A click inside the panel leaves it up.
    EXPECT_TRUE(host->isCapturePanelVisible());

    // A second click on the handle hides it.
    ASSERT_TRUE(click(handle.center()));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !host->isCapturePanelVisible(); }));

    setQuorlinLogSink(previous);
    host.reset();
}
