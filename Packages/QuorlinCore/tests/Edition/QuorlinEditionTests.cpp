#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/Edition/QuorlinEdition.h>

#include <gtest/gtest.h>

namespace {

const QString editionKey = QString::fromLatin1(BuildInformation::editionKey);

struct EditionOverride {
    explicit EditionOverride(const QVariant& value) { BuildInformation::setOverride(editionKey, value); }
    ~EditionOverride() { BuildInformation::resetOverrides(); }
};

}  // namespace

TEST(QuorlinEdition, ExactRawValuesOnlyElseCombo)
{
    const struct {
        QVariant stored;
        QuorlinEdition expected;
    } cases[] = {
        {QVariant(), QuorlinEdition::combo},
        {QStringLiteral("combo"), QuorlinEdition::combo},
        {QStringLiteral("capture"), QuorlinEdition::capture},
        {QStringLiteral("recording"), QuorlinEdition::recording},
        {QStringLiteral("lecture"), QuorlinEdition::lecture},
        {QStringLiteral("Recording"), QuorlinEdition::combo},
        {QStringLiteral("Combo"), QuorlinEdition::combo},
        {QStringLiteral(" lecture"), QuorlinEdition::combo},
        {QStringLiteral("unknown"), QuorlinEdition::combo},
        {QString(), QuorlinEdition::combo},
        {3, QuorlinEdition::combo},
    };
    for (const auto& c : cases) {
        EditionOverride edition(c.stored);
        EXPECT_EQ(currentQuorlinEdition(), c.expected) << c.stored.toString().toStdString();
    }
}

TEST(QuorlinEdition, SupportMatrix)
{
    using F = QuorlinFeatureFamily;
    const QList<F> families{F::capture,     F::recording,  F::recordingDashboard,
                            F::lecture,     F::liveOverlay, F::recentMedia};
    const struct {
        QuorlinEdition edition;
        QList<bool> supported;  // in the order of `families`
    } cases[] = {
        {QuorlinEdition::combo, {true, true, true, true, true, true}},
        {QuorlinEdition::capture, {true, false, false, false, false, true}},
        {QuorlinEdition::recording, {false, true, true, false, true, true}},
        {QuorlinEdition::lecture, {false, true, false, true, true, false}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < families.size(); ++i)
            EXPECT_EQ(supports(c.edition, families[i]), c.supported[i])
                << rawValue(c.edition).toStdString() << " family " << i;
    }
}

TEST(QuorlinEdition, NamesAndRawValues)
{
    const QList<QuorlinEdition> editions = allCases<QuorlinEdition>();
    const QStringList raw{"combo", "capture", "recording", "lecture"};
    const QStringList names{"Quorlin", "Quorlin Capture", "Quorlin Recording", "Quorlin Lecture"};
    ASSERT_EQ(editions.size(), 4);
    for (int i = 0; i < editions.size(); ++i) {
        EXPECT_EQ(rawValue(editions[i]), raw[i]);
        EXPECT_EQ(fromRawValue<QuorlinEdition>(raw[i]), editions[i]);
        EXPECT_EQ(displayName(editions[i]), names[i]);
    }
    EXPECT_FALSE(fromRawValue<QuorlinEdition>(QStringLiteral("Lecture")).has_value());
    EXPECT_EQ(subtitleEN(QuorlinEdition::lecture), QStringLiteral("Lecture creation and session replay tool"));
    EXPECT_EQ(subtitleKO(QuorlinEdition::combo), QStringLiteral("몽땅 다 되는 스크린 도구"));
}
