#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Capture/CaptureCommands.h>
#include <QuorlinApp/Capture/RegionSelectorPresenter.h>
#include <QuorlinApp/CapturePanel/CapturePanelHost.h>
#include <QuorlinApp/Controller/EscapeHandler.h>
#include <QuorlinApp/Controller/HotkeyCommands.h>
#include <QuorlinApp/Controller/PointerOverlaySuppression.h>
#include <QuorlinApp/Drawing/DrawingChromeHost.h>
#include <QuorlinApp/Drawing/Toolbar/DrawingToolbarWindow.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>
#include <QuorlinLectureKit/Overview/ThumbnailOverlayWindow.h>

#include <PlatformModeScope.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

TEST(AreaCaptureWiring, TheRegisteredActionOpensTheSelectorAndEscapeDropsIt)
{
    const QuorlinTest::PlatformModeScope fakes(true);
    AppDelegate delegate;
    delegate.setScheduler([](double, std::function<void()>) {});
    RegionSelectorPresenter& selector = delegate.captureCommands().regionSelector();

    delegate.hotkeyCommands().handleRegisteredHotkey(HotkeyActionID(QStringLiteral("capture.area")));
    EXPECT_FALSE(selector.regionSelectorWindows().isEmpty());
    EXPECT_EQ(delegate.pointerOverlaySuppression().depth(), 1);
    EXPECT_TRUE(delegate.pendingCaptures().hasOpenSelector());

    // Escape in spotlight or magnifier mode reaches the capture through the exit-mode path.
    EXPECT_TRUE(delegate.escapeHandler().exitCurrentModeFromEscape());
    EXPECT_TRUE(selector.regionSelectorWindows().isEmpty());
    EXPECT_EQ(delegate.pointerOverlaySuppression().depth(), 0);
    EXPECT_FALSE(delegate.escapeHandler().exitCurrentModeFromEscape()) << "nothing left to cancel";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(AreaCaptureWiring, ThePanelsAreaTileHidesThePanelAndOpensTheSelector)
{
    const QuorlinTest::PlatformModeScope fakes(true);
    AppDelegate delegate;
    delegate.setScheduler([](double, std::function<void()>) {});
    delegate.applicationDidFinishLaunching();
    CapturePanelHost* panel = delegate.capturePanelHost();
    ASSERT_NE(panel, nullptr);
    panel->showCapturePanel(false, true, std::nullopt);
    ASSERT_TRUE(panel->isCapturePanelVisible());

    panel->panelActions().captureArea();
    EXPECT_FALSE(panel->isCapturePanelVisible());
    EXPECT_FALSE(delegate.captureCommands().regionSelector().regionSelectorWindows().isEmpty());
    EXPECT_EQ(delegate.pointerOverlaySuppression().depth(), 1);

    delegate.captureCommands().regionSelector().regionSelectorWindows().first()->onComplete(
        SelectionResult::cancelled());
    EXPECT_EQ(delegate.pointerOverlaySuppression().depth(), 0);
    delegate.applicationWillTerminate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(AreaCaptureWiring, AFullCaptureHidesThePageOverviewAfterTheOtherToolWindows)
{
    const QuorlinTest::PlatformModeScope fakes(true);
    AppDelegate delegate;
    delegate.setScheduler([](double, std::function<void()>) {});
    delegate.applicationDidFinishLaunching();
    delegate.settings()->setBlackboardPageCount(3);
    delegate.settings()->setMode(OverlayMode::draw);
    QCoreApplication::sendPostedEvents();
    delegate.presentation().openThumbnailOverlay();
    QWidget* overview = delegate.presentation().thumbnailOverlayWindow();
    ASSERT_NE(overview, nullptr);
    overview->show();

    // The drawing palette, where drawing mode has built it by now.
    QWidget* toolbar = delegate.drawingChrome().toolbarWindow();
    if (toolbar)
        toolbar->show();

    const QList<QWidget*> hidden = delegate.captureCommands().collectOverlayWindows();
    // The overview is the last of the tools' windows: after the drawing palette.
    ASSERT_TRUE(hidden.contains(overview));
    EXPECT_EQ(hidden.count(overview), 1);
    if (toolbar) {
        ASSERT_TRUE(hidden.contains(toolbar));
        EXPECT_LT(hidden.indexOf(toolbar), hidden.indexOf(overview));
    }

    delegate.presentation().orderOutThumbnailOverlay();
    EXPECT_FALSE(delegate.captureCommands().collectOverlayWindows().contains(overview));
    delegate.applicationWillTerminate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
