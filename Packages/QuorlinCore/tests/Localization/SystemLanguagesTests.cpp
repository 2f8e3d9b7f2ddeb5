#include <QuorlinCore/Localization/SystemLanguages.h>

#include <gtest/gtest.h>

#include <QHash>

namespace {

QStringList languagesFrom(const QHash<QString, QString>& environment)
{
    return SystemLanguages::preferredLanguages(
        [&environment](const char* name) { return environment.value(QString::fromLatin1(name)); });
}

}  // namespace

TEST(SystemLanguages, LocaleNamesReduceToLanguageCodes)
{
    const struct {
        const char* name;
        std::optional<QString> code;
    } cases[] = {
        {"ko_KR.UTF-8", QStringLiteral("ko")}, {"en_GB", QStringLiteral("en")},
        {"km_KH.utf8", QStringLiteral("km")},  {"de", QStringLiteral("de")},
        {"sr_RS@latin", QStringLiteral("sr")}, {"zh-Hans", QStringLiteral("zh")},
        {"C", std::nullopt},                   {"C.UTF-8", std::nullopt},
        {"POSIX", std::nullopt},               {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemLanguages::languageCode(QString::fromLatin1(c.name)), c.code) << c.name;
}

TEST(SystemLanguages, LanguageListComesFirstThenTheMessagesLocale)
{
    const struct {
        QHash<QString, QString> environment;
        QStringList expected;
    } cases[] = {
        {{}, {}},
        {{{"LANG", "ko_KR.UTF-8"}}, {"ko"}},
        {{{"LANGUAGE", "km:en_US::fr"}, {"LANG", "ko_KR.UTF-8"}}, {"km", "en", "fr", "ko"}},
        // LC_ALL overrides LC_MESSAGES, which overrides LANG.
        {{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "ko_KR"}}, {"ja"}},
        {{{"LC_MESSAGES", "de_DE"}, {"LANG", "ko_KR"}}, {"de"}},
        // A set C locale names no language and does not fall through to LANG.
        {{{"LC_ALL", "C"}, {"LANG", "ko_KR"}}, {}},
        {{{"LANGUAGE", "en"}, {"LANG", "en_US.UTF-8"}}, {"en"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languagesFrom(c.environment), c.expected) << c.expected.join(',').toStdString();
}
