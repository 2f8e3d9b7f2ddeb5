#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <thread>
#include <vector>

namespace {
const HotkeyModifiers optionShift = HotkeyModifiers::option() | HotkeyModifiers::shift();

HotkeyAction makeAction(const char* id, std::optional<HotkeyKeyCombo> combo,
    std::optional<quint32> carbon = std::nullopt, bool consumes = true)
{
    return HotkeyAction { HotkeyActionID(QString::fromLatin1(id)), combo, consumes, carbon };
}
} // namespace

TEST(HotkeyRegistry, LastRegistrationOwnsACombination)
{
    HotkeyRegistry registry;
    const HotkeyKeyCombo combo(21, optionShift);
    registry.registerAction(makeAction("first", combo, 11));
    registry.registerAction(makeAction("second", combo, 11));

    EXPECT_EQ(registry.action(combo)->id.rawValue, QStringLiteral("second"));
    EXPECT_EQ(registry.action(quint32(11))->id.rawValue, QStringLiteral("second"));
    EXPECT_TRUE(registry.action(HotkeyActionID(QStringLiteral("first"))));
    EXPECT_TRUE(registry.action(HotkeyActionID(QStringLiteral("second"))));
    EXPECT_EQ(registry.actions().size(), 2);

    // Removing the earlier action leaves the later owner's entries alone.
    registry.unregisterAction(HotkeyActionID(QStringLiteral("first")));
    EXPECT_EQ(registry.action(combo)->id.rawValue, QStringLiteral("second"));
    EXPECT_EQ(registry.action(quint32(11))->id.rawValue, QStringLiteral("second"));
    registry.unregisterAction(HotkeyActionID(QStringLiteral("second")));
    EXPECT_FALSE(registry.action(combo));
    EXPECT_FALSE(registry.action(quint32(11)));
}

TEST(HotkeyRegistry, ReRegisteringMovesAnActionToItsNewCombination)
{
    HotkeyRegistry registry;
    const HotkeyKeyCombo oldCombo(21, optionShift);
    const HotkeyKeyCombo newCombo(20, optionShift);
    registry.registerAction(makeAction("capture.area", oldCombo, 11));
    registry.registerAction(makeAction("capture.area", newCombo));

    EXPECT_FALSE(registry.action(oldCombo));
    EXPECT_FALSE(registry.action(quint32(11)));
    ASSERT_TRUE(registry.action(newCombo));
    EXPECT_EQ(registry.actions().size(), 1);
}

TEST(HotkeyRegistry, MatchesExactlyTheRegisteredModifiers)
{
    HotkeyRegistry registry;
    registry.registerAction(makeAction("capture.area", HotkeyKeyCombo(21, optionShift)));
    EXPECT_TRUE(registry.action(HotkeyKeyCombo(21, optionShift)));
    EXPECT_FALSE(registry.action(HotkeyKeyCombo(21, optionShift | HotkeyModifiers::control())));
    EXPECT_FALSE(registry.action(HotkeyKeyCombo(21, HotkeyModifiers::option())));
    EXPECT_FALSE(registry.action(HotkeyKeyCombo(20, optionShift)));
}

TEST(HotkeyRegistry, ActionWithoutCombinationIsFoundByIdOnly)
{
    HotkeyRegistry registry;
    registry.registerAction(makeAction("by.id", std::nullopt));
    EXPECT_TRUE(registry.action(HotkeyActionID(QStringLiteral("by.id"))));
    EXPECT_FALSE(registry.action(HotkeyKeyCombo(0, HotkeyModifiers())));
    EXPECT_FALSE(registry.action(quint32(0)));
}

TEST(HotkeyRegistry, AnnouncesChangesAfterwards)
{
    HotkeyRegistry registry;
    QSignalSpy changes(&registry, &HotkeyRegistry::actionsChanged);
    registry.registerAction(makeAction("a", HotkeyKeyCombo(0, HotkeyModifiers::command())));
    registry.unregisterAction(HotkeyActionID(QStringLiteral("a")));
    EXPECT_EQ(changes.count(), 2);
}

TEST(HotkeyRegistry, ConcurrentRegistrationsAllLand)
{
    HotkeyRegistry registry;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&registry, t] {
            for (int i = 0; i < 100; ++i) {
                const auto id = QStringLiteral("t%1.%2").arg(t).arg(i);
                registry.registerAction(HotkeyAction { HotkeyActionID(id),
                    HotkeyKeyCombo(static_cast<quint16>(i), HotkeyModifiers(t % 16)), true, std::nullopt });
                registry.action(HotkeyActionID(id));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(registry.actions().size(), 800);
}
