#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>

#include <QuorlinPlatform/Input/GlobalInputMonitor.h>

#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {
constexpr int xEscape = 9;
constexpr int xA = 38;
constexpr int xS = 39;
constexpr int xControlL = 37;
constexpr int xShiftL = 50;

struct Harness {
    HotkeyRegistry registry;
    std::unique_ptr<HotkeyManager> manager;
    QStringList events;
    int grabChanges = 0;

    Harness()
    {
        manager = std::make_unique<HotkeyManager>(GlobalInputMonitor::create(), registry);
        QObject::connect(manager.get(), &HotkeyManager::hotkey,
            [this](const HotkeyCommand& command) { events << "hotkey:" + command.dispatchIdentifier(); });
        QObject::connect(manager.get(), &HotkeyManager::keyPress,
            [this](const HotkeyKeyPress& press) { events << "caption:" + press.keys.join(' '); });
        QObject::connect(manager.get(), &HotkeyManager::grabsChanged, [this] { ++grabChanges; });
    }

    bool waitForGrabs(int before)
    {
        return QuorlinTest::waitUntil([&] { return grabChanges > before; });
    }
    bool waitForEvents(int count)
    {
        return QuorlinTest::waitUntil([&] { return events.size() >= count; });
    }
};
} // namespace

TEST(HotkeyManagerX11, ConsumedShortcutsAreKeptFromOtherApplications)
{
    QUORLIN_REQUIRE_X11();
    X11Test::ProbeWindow probe;
    ASSERT_TRUE(probe.isReady());
    Harness h;
    h.manager->start();
    ASSERT_TRUE(h.manager->isTapHealthy());
    ASSERT_TRUE(h.waitForGrabs(0));

    // Ctrl+Shift+S toggles the spotlight and never reaches the probe; A passes with a caption.
    ASSERT_TRUE(X11Test::sendKeyCombination({ xControlL, xShiftL }, xS));
    ASSERT_TRUE(X11Test::sendKeyCombination({}, xA));
    QList<int> received;
    while (!received.contains(xA)) {
        const auto key = probe.nextKeyPress();
        if (!key)
            break;
        received << *key;
    }
    EXPECT_EQ(received, (QList<int> { xControlL, xShiftL, xA }));
    ASSERT_TRUE(h.waitForEvents(3));
    EXPECT_EQ(h.events, (QStringList { "hotkey:toggleSpotlight", "caption:Ctrl Shift S", "caption:A" }));
}

TEST(HotkeyManagerX11, EscapePassesUntilSomethingCanEnd)
{
    QUORLIN_REQUIRE_X11();
    X11Test::ProbeWindow probe;
    ASSERT_TRUE(probe.isReady());
    Harness h;
    h.manager->start();
    ASSERT_TRUE(h.waitForGrabs(0));

    ASSERT_TRUE(X11Test::sendKeyCombination({}, xEscape));
    EXPECT_EQ(probe.nextKeyPress(), std::optional<int>(xEscape));
    ASSERT_TRUE(h.waitForEvents(1));
    EXPECT_EQ(h.events, QStringList { "caption:⎋" });

    const int before = h.grabChanges;
    h.manager->setExitModeAvailable(true);
    ASSERT_TRUE(h.waitForGrabs(before));
    ASSERT_TRUE(X11Test::sendKeyCombination({}, xEscape));
    ASSERT_TRUE(X11Test::sendKeyCombination({}, xA));
    EXPECT_EQ(probe.nextKeyPress(), std::optional<int>(xA)); // Escape was kept back
    ASSERT_TRUE(h.waitForEvents(4));
    EXPECT_EQ(h.events, (QStringList { "caption:⎋", "hotkey:exitMode", "caption:⎋", "caption:A" }));

    // Stopping the manager gives Escape back.
    h.manager->stop();
    ASSERT_TRUE(X11Test::sendKeyCombination({}, xEscape));
    EXPECT_EQ(probe.nextKeyPress(), std::optional<int>(xEscape));
}

TEST(HotkeyManagerX11, PointerMovesAndClicksReachTheManager)
{
    QUORLIN_REQUIRE_X11();
    Harness h;
    QList<bool> clicks;
    int moves = 0;
    QObject::connect(h.manager.get(), &HotkeyManager::mouseMove, [&](const QPointF&) { ++moves; });
    QObject::connect(
        h.manager.get(), &HotkeyManager::mouseClick, [&](bool isLeft, const QPointF&) { clicks << isLeft; });
    h.manager->start();
    ASSERT_TRUE(h.waitForGrabs(0));
    ASSERT_TRUE(X11Test::movePointerBy(30, 20));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return moves > 0; }));
    ASSERT_TRUE(X11Test::clickButton(2));
    ASSERT_TRUE(X11Test::clickButton(1));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !clicks.isEmpty(); }));
    EXPECT_EQ(clicks, QList<bool> { true }); // the middle button is not reported
}
