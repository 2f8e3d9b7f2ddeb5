#include "TestEnvironment.h"

#include <QuorlinCore/Feedback/QuorlinAnnounceWindow.h>
#include <QuorlinCore/Feedback/ToastWindow.h>
#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Windows/ClickThroughWindow.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Windows/WindowStackingService.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

std::unique_ptr<QWidget> managedWindow(int level, const QRect& geometry)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window->setGeometry(geometry);
    WindowStacker::shared().setLevel(window.get(), level);
    return window;
}

} // namespace

// Managed windows are stacked by the window manager, unmanaged (click-through) ones by us; the
// levels must hold across both kinds, also after the manager has put a new window on top. The
// manager acts on its own time: each poll runs one more restack pass (as the stacker's settle
// pass would) before it reads the server's order.
TEST(WindowStackerX11, LevelsHoldBetweenManagedAndUnmanagedWindows)
{
    QUORLIN_REQUIRE_X11();
    auto& service = WindowStackingService::shared();
    auto panel = managedWindow(WindowLevel::capturePanel, { 600, 700, 500, 300 });
    auto dialog = managedWindow(WindowLevel::quorlinDialogWindow, { 650, 750, 400, 200 });
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), QuorlinTest::loadedMachineCeilingMs));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), QuorlinTest::loadedMachineCeilingMs));

    QPointer<ToastWindow> toast = TransientToast::show(QStringLiteral("Between"), Qt::blue, 30.0);
    ASSERT_TRUE(toast);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast, QuorlinTest::loadedMachineCeilingMs));
    const auto settledOrder = [&](const QList<QWindow*>& windows) {
        WindowStacker::shared().restack();
        return service.stackingOrder(windows);
    };
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] {
            return settledOrder({ panel->windowHandle(), toast->windowHandle(), dialog->windowHandle() })
                == (QList<QWindow*> { panel->windowHandle(), toast->windowHandle(), dialog->windowHandle() });
        }))
        << "settledOrder({panel->windowHandle(), toast->windowHandle(), dialog->windowHandle()})";

    // A second panel appears; the manager maps it on top of its layer, over the dialog.
    auto secondPanel = managedWindow(WindowLevel::capturePanel, { 100, 100, 300, 200 });
    secondPanel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(secondPanel.get(), QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] {
            return settledOrder({ secondPanel->windowHandle(), toast->windowHandle(), dialog->windowHandle() })
                == (QList<QWindow*> { secondPanel->windowHandle(), toast->windowHandle(), dialog->windowHandle() });
        }))
        << "settledOrder({secondPanel->windowHandle(), toast->windowHandle(), dialog->windowHandle()})";
    toast->close();
}

// A tray program's floating tools stay out of the taskbar and the pager, also while a modal state
// has lowered them and after they were hidden and shown again; a plain window is listed there.
TEST(WindowStackerX11, FloatingToolsStayOutOfTheTaskbarAndPlainWindowsShowThere)
{
    QUORLIN_REQUIRE_X11();
    auto& service = WindowStackingService::shared();
    auto tool = managedWindow(WindowLevel::capturePanel, { 200, 200, 300, 200 });
    QWidget plain;
    plain.setGeometry(600, 200, 300, 200);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tool->show();
        plain.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.get(), QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain, QuorlinTest::loadedMachineCeilingMs));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return service.isSkippingTaskbar(tool->windowHandle()); }));
        EXPECT_FALSE(service.isSkippingTaskbar(plain.windowHandle()));
        {
            WindowStacker::LevelRestore lowered = WindowStacker::shared().beginModalState(nullptr);
            EXPECT_EQ(WindowStacker::shared().level(tool.get()), WindowLevel::normal);
            tool->hide();
            tool->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.get(), QuorlinTest::loadedMachineCeilingMs));
            // The manager may still be withdrawing the old mapping when the new one arrives.
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return service.isSkippingTaskbar(tool->windowHandle()); }));
        }
        EXPECT_EQ(WindowStacker::shared().level(tool.get()), WindowLevel::capturePanel);
        tool->hide();
        plain.hide();
        QTest::qWait(100);
    }
}

// An alert of ours opened while a canvas or the stage covers the display (windows that bypass the
// window manager, stacked by us) ends above it on the server, whatever the surface's level, and
// the surface keeps its level.
TEST(WindowStackerX11, AnAlertEndsAboveUnmanagedSurfacesOfEveryLevel)
{
    QUORLIN_REQUIRE_X11();
    auto& service = WindowStackingService::shared();
    struct Kind {
        const char* name;
        int level;
    };
    const Kind kinds[] = { { "drawing canvas", WindowLevel::floating },
        { "presenter stage", WindowLevel::presentationStage }, { "audience drawing", WindowLevel::audienceDrawing },
        { "pointer overlay", WindowLevel::fullDisplayLive } };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        auto surface = std::make_unique<QWidget>(
            nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        surface->setGeometry(0, 0, 1200, 900);
        WindowStacker::shared().setLevel(surface.get(), kind.level);
        surface->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(surface.get(), QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(service.isOverrideRedirect(surface->windowHandle()));

        QMessageBox alert;
        alert.setText(QStringLiteral("Couldn't open slide deck"));
        alert.move(400, 300);
        {
            WindowStacker::LevelRestore restore = WindowStacker::shared().beginModalState(&alert);
            alert.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert, QuorlinTest::loadedMachineCeilingMs));
            // No restack is run by the test: the stacker's own passes must settle it.
            EXPECT_TRUE(
                QuorlinTest::waitUntil([&] {
                    return service.stackingOrder({ surface->windowHandle(), alert.windowHandle() })
                        == (QList<QWindow*> { surface->windowHandle(), alert.windowHandle() });
                }))
                << "the alert stays under the surface";
            EXPECT_EQ(WindowStacker::shared().level(surface.get()), kind.level);
            alert.hide();
        }
        surface->hide();
    }
}

// The key captions are drawn by the full-display overlay, which leaves the screen when it has
// nothing to draw and comes back with the next caption, mapped on top by the server. Each time it
// comes back the toast and the announcement already showing end above it again, by the stacker's
// own passes.
TEST(WindowStackerX11, ToastsAndTheAnnouncementStayAboveCaptionsThatComeBack)
{
    QUORLIN_REQUIRE_X11();
    auto& service = WindowStackingService::shared();
    QWidget captions(nullptr, clickThroughWindowFlags);
    makeClickThrough(&captions, WindowLevel::fullDisplayLive, false);
    captions.setGeometry(QGuiApplication::primaryScreen()->geometry());
    captions.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&captions, QuorlinTest::loadedMachineCeilingMs));

    QPointer<ToastWindow> toast = TransientToast::show(QStringLiteral("All tools minimized"), Qt::blue, 60.0);
    QPointer<QuorlinAnnounceWindow> announcement
        = TransientToast::showQuorlinAnnouncement(QStringLiteral("Ready!"), nullptr, 60.0);
    ASSERT_TRUE(toast);
    ASSERT_TRUE(announcement);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast, QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(announcement, QuorlinTest::loadedMachineCeilingMs));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The next caption: the overlay is mapped again, on top of everything.
        captions.hide();
        captions.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&captions, QuorlinTest::loadedMachineCeilingMs));
        for (QWidget* feedback : { static_cast<QWidget*>(toast.data()), static_cast<QWidget*>(announcement.data()) }) {
            EXPECT_TRUE(
                QuorlinTest::waitUntil([&] {
                    return service.stackingOrder({ captions.windowHandle(), feedback->windowHandle() })
                        == (QList<QWindow*> { captions.windowHandle(), feedback->windowHandle() });
                }))
                << feedback->metaObject()->className() << " lies under the captions";
        }
    }
    toast->close();
    announcement->close();
}

// The desktop's panel (the bar with the tray) stays above the tool surfaces below the capture
// panel's level, as the menu bar does elsewhere: the tray icon is within reach over the drawing
// canvas and the presenter's stage. The audience's surfaces still cover it.
TEST(WindowStackerX11, ThePanelWithTheTrayStaysAboveToolSurfacesAndUnderTheAudience)
{
    QUORLIN_REQUIRE_X11();
    auto& service = WindowStackingService::shared();
    // A dock of the desktop: the platform gives a window this type when it is told before the
    // window is made.
    QWindow panel;
    constexpr int dockType = 0x4;
    panel.setProperty("_q_xcb_wm_window_type", dockType);
    panel.setFlags(Qt::FramelessWindowHint);
    panel.setGeometry(1500, 0, 300, 24);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, QuorlinTest::loadedMachineCeilingMs));

    const auto surface = [](int level) {
        auto window
            = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        window->setGeometry(0, 0, 1900, 1000);
        WindowStacker::shared().setLevel(window.get(), level);
        return window;
    };
    auto backdrop = surface(WindowLevel::lectureBackdrop);
    auto canvas = surface(WindowLevel::floating);
    auto audience = surface(WindowLevel::audienceDrawing);
    for (QWidget* window : { backdrop.get(), canvas.get(), audience.get() }) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, QuorlinTest::loadedMachineCeilingMs));
    }
    const QList<QWindow*> expected { backdrop->windowHandle(), canvas->windowHandle(), &panel,
        audience->windowHandle() };
    // No restack is run by the test: the stacker's own passes must settle it.
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return service.stackingOrder(expected) == expected; }))
        << "the panel is not between the tool surfaces and the audience's";

    // A surface of a lower level shown later goes under the panel too.
    audience->hide();
    canvas->hide();
    canvas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get(), QuorlinTest::loadedMachineCeilingMs));
    const QList<QWindow*> again { canvas->windowHandle(), &panel };
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return service.stackingOrder(again) == again; }))
        << "the canvas shown again covers the panel";
}
