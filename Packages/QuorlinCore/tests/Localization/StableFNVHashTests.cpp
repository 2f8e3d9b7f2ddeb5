#include <QuorlinCore/Localization/StableFNVHash.h>

#include <gtest/gtest.h>

TEST(StableFNVHash, KnownValuesInLowerCaseHexWithoutLeadingZeros)
{
    const struct {
        QString text;
        QString hash;
    } cases[] = {
        {QString(), QStringLiteral("cbf29ce484222325")},
        {QStringLiteral("abc"), QStringLiteral("e71fa2190541574b")},
        // Hashes the UTF-8 bytes, not UTF-16 code units.
        {QStringLiteral("안녕하세요"), QStringLiteral("398bb0bebece33fb")},
        // Top hexadecimal digit zero: fifteen digits.
        {QStringLiteral("k0"), QStringLiteral("8be0e07b562230e")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stableFNVHash(c.text), c.hash) << c.text.toStdString();
}
