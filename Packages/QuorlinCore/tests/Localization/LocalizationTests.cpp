#include "Support/LanguageScope.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/StableFNVHash.h>

#include <gtest/gtest.h>

namespace {

const QString ko = QStringLiteral("저장");
const QString en = QStringLiteral("Save");
const QString km = QStringLiteral("រក្សាទុក");

void storeOverride(const QString& code, const QString& korean, const QVariant& text)
{
    UserDefaults::standard().setValue(QStringLiteral("langOverride.") + code + '.' + stableFNVHash(korean), text);
}

}  // namespace

TEST(AppLanguage, CasesRawValuesAndOwnNames)
{
    const QList<AppLanguage> cases = allCases<AppLanguage>();
    ASSERT_EQ(cases.size(), 5);
    const QStringList codes{"ko", "en", "km", "ja", "zh"};
    const QStringList names{"한국어", "English", "ខ្មែរ", "日本語", "中文"};
    for (int i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rawValue(cases[i]), codes[i]);
        EXPECT_EQ(displayName(cases[i]), names[i]);
        EXPECT_EQ(fromRawValue<AppLanguage>(codes[i]), cases[i]);
    }
    EXPECT_FALSE(fromRawValue<AppLanguage>(QStringLiteral("KO")).has_value());
    EXPECT_FALSE(fromRawValue<AppLanguage>(QStringLiteral("ko-KR")).has_value());
}

TEST(AppLanguage, FirstPreferredLanguageDecides)
{
    const struct {
        QVariant languages;
        AppLanguage expected;
    } cases[] = {
        {QVariant(), AppLanguage::korean},
        {QStringList{}, AppLanguage::korean},
        {QVariantList{42, QStringLiteral("en")}, AppLanguage::korean},  // first element not a text
        {QStringLiteral("en"), AppLanguage::korean},                   // not a list
        {QStringList{"fr-FR"}, AppLanguage::english},
        {QStringList{"de", "ko"}, AppLanguage::english},
        {QStringList{"en-GB"}, AppLanguage::english},
        {QStringList{"ko-KR"}, AppLanguage::korean},
        {QStringList{"km-KH"}, AppLanguage::khmer},
        {QStringList{"ja-JP"}, AppLanguage::japanese},
        {QVariantList{QStringLiteral("zh-Hans")}, AppLanguage::chinese},
        {QStringList{"KO"}, AppLanguage::english},  // prefixes are case-sensitive
    };
    for (const auto& c : cases)
        EXPECT_EQ(appLanguageForPreferredLanguages(c.languages), c.expected) << c.languages.toString().toStdString();
}

TEST(AppLanguage, StoredChoiceWinsOverTheLocaleAndIsReadAfresh)
{
    LanguageScope scope;
    EXPECT_EQ(currentAppLanguage(), AppLanguage::korean);  // no locale, nothing stored

    qputenv("LANG", "ja_JP.UTF-8");
    EXPECT_EQ(currentAppLanguage(), AppLanguage::japanese);
    qputenv("LANGUAGE", "km");
    EXPECT_EQ(currentAppLanguage(), AppLanguage::khmer);

    setPreferredAppLanguage(AppLanguage::english);
    EXPECT_EQ(UserDefaults::standard().value(QStringLiteral("AppleLanguages")).toStringList(), QStringList{"en"});
    EXPECT_EQ(currentAppLanguage(), AppLanguage::english);
    setPreferredAppLanguage(AppLanguage::korean);
    EXPECT_EQ(currentAppLanguage(), AppLanguage::korean);

    // Read back from the file, the list comes as a list of variants.
    UserDefaults reopened(UserDefaults::standard().fileName());
    EXPECT_EQ(appLanguageForPreferredLanguages(reopened.value(QStringLiteral("AppleLanguages"))), AppLanguage::korean);
}

TEST(Localization, TextFollowsTheLanguage)
{
    LanguageScope scope;
    const struct {
        QStringList preferred;
        QString withKhmer;
        QString withoutKhmer;
    } cases[] = {
        {{}, ko, ko},
        {{"ko-KR"}, ko, ko},
        {{"en-US"}, en, en},
        {{"fr-FR"}, en, en},
        {{"de", "ko"}, en, en},
        {{"km-KH"}, km, en},
        {{"ja-JP"}, en, en},
        {{"zh-Hans"}, en, en},
    };
    for (const auto& c : cases) {
        if (c.preferred.isEmpty())
            UserDefaults::standard().remove(QStringLiteral("AppleLanguages"));
        else
            scope.setPreferred(c.preferred);
        EXPECT_EQ(L::t(ko, en, km), c.withKhmer) << c.preferred.join(',').toStdString();
        EXPECT_EQ(L::t(ko, en, QString()), c.withoutKhmer) << c.preferred.join(',').toStdString();
    }
}

TEST(Localization, NoStoredLanguageFollowsTheLocale)
{
    LanguageScope scope;
    EXPECT_EQ(L::t(ko, en), ko);
    qputenv("LANG", "en_US.UTF-8");
    EXPECT_EQ(L::t(ko, en), en);
    qputenv("LANG", "C.UTF-8");
    EXPECT_EQ(L::t(ko, en), ko);
}

TEST(Localization, OverridesReplaceTheTextOfTheirLanguageOnly)
{
    LanguageScope scope;
    scope.setPreferred({"en"});
    storeOverride(QStringLiteral("en"), ko, QStringLiteral("Keep"));
    // Every call site with the same Korean text shares the override.
    EXPECT_EQ(L::t(ko, en), QStringLiteral("Keep"));
    EXPECT_EQ(L::t(ko, QStringLiteral("Store"), km), QStringLiteral("Keep"));
    EXPECT_EQ(L::t(QStringLiteral("취소"), QStringLiteral("Cancel")), QStringLiteral("Cancel"));

    scope.setPreferred({"ko"});
    EXPECT_EQ(L::t(ko, en), ko);

    // An empty stored text counts as none; a stored text is returned untrimmed.
    scope.setPreferred({"en"});
    storeOverride(QStringLiteral("en"), ko, QString());
    EXPECT_EQ(L::t(ko, en), en);
    storeOverride(QStringLiteral("en"), ko, 7);
    EXPECT_EQ(L::t(ko, en), en);

    scope.setPreferred({"ja-JP"});
    storeOverride(QStringLiteral("ja"), ko, QStringLiteral(" 保存 "));
    EXPECT_EQ(L::t(ko, en), QStringLiteral(" 保存 "));
    EXPECT_EQ(L::t(QStringLiteral("취소"), QStringLiteral("Cancel")), QStringLiteral("Cancel"));
}
