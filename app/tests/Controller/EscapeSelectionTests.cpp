// One Escape press reaches the application twice while an area selection or a menu of ours is
// open: at the window that has the keyboard and through the desktop-wide exit-mode key. Whichever
// comes first and however late the second arrives (a busy machine), the press ends the selection
// (or closes the menu) and nothing else: the presentation under it goes on. Both deliveries carry
// the X server's time of the press. A later press leaves as always.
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
    // How long after the first path the second one sees the press.
    int secondAfterMs;
};

// Longer than any window a handler could allow itself for "the same press".
constexpr int late = 1000;

} // namespace

TEST(EscapeSelection, OnePressEndsTheSelectionAndNotThePresentationWhicheverPathComesFirst)
{
    const Case cases[] = {
        { "the desktop watch first, then the selector's window", First::desktopWatch, 0 },
        { "the desktop watch first, the selector's window late", First::desktopWatch, late },
        { "the selector's window first (it cancels itself), then the desktop watch", First::selectorWindow, 0 },
        { "the selector's window first, the desktop watch late", First::selectorWindow, late },
        { "another window of ours first (before the selector took the keys), then the desktop watch",
            First::otherWindowOfOurs, 0 },
        { "another window of ours first, the desktop watch late", First::otherWindowOfOurs, late },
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

    // The server time of each press: every press its own.
    quint32 pressTime = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pressTime += 250;
        delegate.hotkeyCommands().handleRegisteredHotkey(HotkeyActionID(QStringLiteral("capture.area")));
        ASSERT_FALSE(selector.regionSelectorWindows().isEmpty());

        switch (c.first) {
        case First::desktopWatch:
            EXPECT_TRUE(escape.exitCurrentModeFromEscape(pressTime));
            EXPECT_TRUE(selector.regionSelectorWindows().isEmpty());
            QTest::qWait(c.secondAfterMs);
            EXPECT_FALSE(escape.handleLocalEscape(Qt::NoModifier, true, pressTime))
                << "the selector's own press is passed on";
            EXPECT_FALSE(escape.exitPointerOverlayFromEscapeFallback(pressTime));
            break;
        case First::selectorWindow:
            EXPECT_FALSE(escape.handleLocalEscape(Qt::NoModifier, true, pressTime)) << "the selector cancels itself";
            selector.regionSelectorWindows().first()->onComplete(SelectionResult::cancelled());
            EXPECT_TRUE(selector.regionSelectorWindows().isEmpty());
            QTest::qWait(c.secondAfterMs);
            EXPECT_FALSE(escape.exitCurrentModeFromEscape(pressTime));
            EXPECT_FALSE(escape.exitPointerOverlayFromEscapeFallback(pressTime));
            break;
        case First::otherWindowOfOurs:
            EXPECT_TRUE(escape.handleLocalEscape(Qt::NoModifier, false, pressTime));
            EXPECT_TRUE(selector.regionSelectorWindows().isEmpty());
            QTest::qWait(c.secondAfterMs);
            EXPECT_FALSE(escape.exitCurrentModeFromEscape(pressTime));
            EXPECT_FALSE(escape.exitPointerOverlayFromEscapeFallback(pressTime));
            break;
        }
        EXPECT_EQ(settings.mode(), OverlayMode::presentation);
        EXPECT_FALSE(delegate.pendingCaptures().hasOpenSelector());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A menu of ours: Escape closes it and the presentation goes on, through either path, the
    // other one late.
    pressTime += 250;
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return menu.isVisible(); }));
    EXPECT_FALSE(escape.exitCurrentModeFromEscape(pressTime));
    EXPECT_FALSE(escape.handleLocalEscape(Qt::NoModifier, false, pressTime)) << "the menu takes its Escape";
    menu.close();
    QTest::qWait(late);
    EXPECT_FALSE(escape.exitCurrentModeFromEscape(pressTime)) << "the same press, through the other path";
    EXPECT_EQ(settings.mode(), OverlayMode::presentation);

    // The next press, at once, leaves the presentation.
    pressTime += 1;
    EXPECT_TRUE(escape.handleLocalEscape(Qt::NoModifier, false, pressTime));
    EXPECT_EQ(settings.mode(), OverlayMode::none);
    delegate.applicationWillTerminate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
