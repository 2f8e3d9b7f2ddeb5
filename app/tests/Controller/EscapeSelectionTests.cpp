// One Escape press reaches the application twice while an area selection or a menu of ours is
// open: at the window that has the keyboard and through the desktop-wide exit-mode key. Whichever
// comes first, the press ends the selection (or closes the menu) and nothing else: the
// presentation under it goes on. A later press leaves as always.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Capture/CaptureCommands.h>
#include <QuorlinApp/Capture/RegionSelectorPresenter.h>
#include <QuorlinApp/Controller/EscapeHandler.h>
#include <QuorlinApp/Controller/HotkeyCommands.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>
#include <QuorlinCore/Hotkeys/HotkeyActionID.h>
#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QTest>

namespace {

enum class First { desktopWatch, selectorWindow, otherWindowOfOurs };

struct Case {
    const char* name;
    First first;
};

} // namespace

TEST(EscapeSelection, OnePressEndsTheSelectionAndNotThePresentationWhicheverPathComesFirst)
{
    const Case cases[] = {
        { "the desktop watch first, then the selector's window", First::desktopWatch },
        { "the selector's window first (it cancels itself), then the desktop watch", First::selectorWindow },
        { "another window of ours first (before the selector took the keys), then the desktop watch",
            First::otherWindowOfOurs },
    };
    // The platform as the process has it (the fakes are not asked for here: they would stay
    // for the cases after); the desktop's keys come from no one but this test.
    AppDelegate::Environment environment;
    environment.makeInputMonitor = [] { return std::make_unique<FakeGlobalInputMonitor>(); };
    AppDelegate delegate(environment);
    delegate.setScheduler([](double, std::function<void()>) {});
    AppSettings& settings = *delegate.settings();
    EscapeHandler& escape = delegate.escapeHandler();
    RegionSelectorPresenter& selector = delegate.captureCommands().regionSelector();
    settings.setMode(OverlayMode::presentation);
    ASSERT_EQ(settings.mode(), OverlayMode::presentation);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Past the time in which a press counts as the one before.
        QTest::qWait(EscapeHandler::sameEscapeMs + 100);
        delegate.hotkeyCommands().handleRegisteredHotkey(HotkeyActionID(QStringLiteral("capture.area")));
        ASSERT_FALSE(selector.regionSelectorWindows().isEmpty());

        switch (c.first) {
        case First::desktopWatch:
            EXPECT_TRUE(escape.exitCurrentModeFromEscape());
            EXPECT_TRUE(selector.regionSelectorWindows().isEmpty());
            EXPECT_FALSE(escape.handleLocalEscape(Qt::NoModifier, true)) << "the selector's own press is passed on";
            break;
        case First::selectorWindow:
            EXPECT_FALSE(escape.handleLocalEscape(Qt::NoModifier, true)) << "the selector cancels itself";
            selector.regionSelectorWindows().first()->onComplete(SelectionResult::cancelled());
            EXPECT_TRUE(selector.regionSelectorWindows().isEmpty());
            EXPECT_FALSE(escape.exitCurrentModeFromEscape());
            break;
        case First::otherWindowOfOurs:
            EXPECT_TRUE(escape.handleLocalEscape(Qt::NoModifier, false));
            EXPECT_TRUE(selector.regionSelectorWindows().isEmpty());
            EXPECT_FALSE(escape.exitCurrentModeFromEscape());
            break;
        }
        EXPECT_FALSE(escape.exitPointerOverlayFromEscapeFallback());
        EXPECT_EQ(settings.mode(), OverlayMode::presentation);
        EXPECT_FALSE(delegate.pendingCaptures().hasOpenSelector());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A menu of ours: Escape closes it and the presentation goes on, through either path.
    QTest::qWait(EscapeHandler::sameEscapeMs + 100);
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return menu.isVisible(); }));
    EXPECT_FALSE(escape.exitCurrentModeFromEscape());
    EXPECT_FALSE(escape.handleLocalEscape(Qt::NoModifier)) << "the menu takes its Escape";
    menu.close();
    EXPECT_FALSE(escape.exitCurrentModeFromEscape()) << "the same press, through the other path";
    EXPECT_EQ(settings.mode(), OverlayMode::presentation);

    // A later press leaves the presentation.
    QTest::qWait(EscapeHandler::sameEscapeMs + 100);
    EXPECT_TRUE(escape.handleLocalEscape(Qt::NoModifier));
    EXPECT_EQ(settings.mode(), OverlayMode::none);
    delegate.applicationWillTerminate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
