#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/CapturePanel/CapturePanelRegistry.h>

#include <gtest/gtest.h>

namespace {

QStringList idsOf(const QList<CapturePanelCardDescriptor>& descriptors)
{
    QStringList ids;
    for (const CapturePanelCardDescriptor& descriptor : descriptors)
        ids.append(rawValue(descriptor.id));
    return ids;
}

}  // namespace

TEST(CapturePanelRegistry, AvailableCardsFollowTheEdition)
{
    const struct {
        const char* edition;
        QStringList cards;
    } cases[] = {
        {"combo", {"lecture", "capture", "record", "recent"}},
        {"capture", {"capture", "recent"}},
        {"recording", {"record", "recent"}},
        {"lecture", {"lecture"}},  // the lecture edition records, but has no record card
        {"Lecture", {"lecture", "capture", "record", "recent"}},
    };
    const QString key = QString::fromLatin1(BuildInformation::editionKey);
    for (const auto& c : cases) {
        BuildInformation::setOverride(key, QString::fromLatin1(c.edition));
        const CapturePanelRegistry& registry = CapturePanelRegistry::shared();
        EXPECT_EQ(idsOf(registry.descriptors(false)), c.cards) << c.edition;
        EXPECT_EQ(idsOf(registry.descriptors(true)), (QStringList{"lecture", "capture", "record", "recent"}))
            << c.edition;
    }
    BuildInformation::resetOverrides();
}

TEST(CapturePanelRegistry, BuiltInTitlesAndDefaults)
{
    const QList<CapturePanelCardDescriptor> cards = CapturePanelRegistry::builtInCards();
    ASSERT_EQ(cards.size(), 4);
    const QStringList ko{"강의", "캡처", "레코딩", "최근 캡처 & 녹화"};
    const QStringList en{"Lecture", "Capture", "Recording", "Recent Captures & Recordings"};
    for (int i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].defaultOrder, i);
        EXPECT_FALSE(cards[i].defaultCollapsed);
        EXPECT_EQ(cards[i].titleKO, ko[i]);
        EXPECT_EQ(cards[i].titleEN, en[i]);
    }
    const std::optional<CapturePanelCardDescriptor> recent =
        CapturePanelRegistry::shared().descriptor(CapturePanelCardID::recent);
    ASSERT_TRUE(recent.has_value());
    EXPECT_EQ(recent->titleEN, QStringLiteral("Recent Captures & Recordings"));
}

TEST(CapturePanelRegistry, RegisterReplacesAndOrderTiesSortByRawValue)
{
    CapturePanelRegistry registry;
    for (const CapturePanelCardDescriptor& card : CapturePanelRegistry::builtInCards())
        registry.registerCard(card);

    CapturePanelCardDescriptor capture = *registry.descriptor(CapturePanelCardID::capture);
    capture.defaultOrder = 0;
    capture.isAvailable = [] { return true; };
    registry.registerCard(capture);
    EXPECT_EQ(idsOf(registry.descriptors(true)), (QStringList{"capture", "lecture", "record", "recent"}));

    registry.unregister(CapturePanelCardID::lecture);
    EXPECT_FALSE(registry.descriptor(CapturePanelCardID::lecture).has_value());
    EXPECT_EQ(idsOf(registry.descriptors(true)), (QStringList{"capture", "record", "recent"}));

    CapturePanelCardDescriptor hidden{CapturePanelCardID::lecture, -1, true, "강의", "Lecture", [] { return false; }};
    registry.registerCard(hidden);
    EXPECT_EQ(idsOf(registry.descriptors(true)).first(), QStringLiteral("lecture"));
    EXPECT_FALSE(idsOf(registry.descriptors(false)).contains(QStringLiteral("lecture")));
}

TEST(CapturePanelCardID, RawValuesRoundTrip)
{
    for (const CapturePanelCardID id : allCases<CapturePanelCardID>())
        EXPECT_EQ(fromRawValue<CapturePanelCardID>(rawValue(id)), id);
    EXPECT_FALSE(fromRawValue<CapturePanelCardID>(QStringLiteral("Record")).has_value());
}
