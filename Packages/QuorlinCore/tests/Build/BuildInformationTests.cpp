#include <QuorlinCore/Build/BuildInformation.h>

#include <gtest/gtest.h>

TEST(BuildInformation, CompiledInListHoldsTheBuildSwitches)
{
    const QVariantMap info = BuildInformation::compiledIn();
    for (const char* key : {BuildInformation::editionKey, BuildInformation::updateManifestURLKey,
                            BuildInformation::updateChannelKey, BuildInformation::versionKey,
                            BuildInformation::buildNumberKey})
        EXPECT_TRUE(info.contains(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(BuildInformation::version().isEmpty());
}

TEST(BuildInformation, OverridesReplaceAndRemoveKeys)
{
    const QString key = QString::fromLatin1(BuildInformation::editionKey);
    BuildInformation::setOverride(key, QStringLiteral("lecture"));
    EXPECT_EQ(BuildInformation::string(key), QStringLiteral("lecture"));
    BuildInformation::setOverride(key, QVariant());
    EXPECT_FALSE(BuildInformation::value(key).isValid());
    BuildInformation::resetOverrides();
    EXPECT_EQ(BuildInformation::value(key), BuildInformation::compiledIn().value(key));
}
