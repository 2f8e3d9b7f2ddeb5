#include "Localization/AppLanguage.h"

#include "Defaults/UserDefaults.h"
#include "Localization/SystemLanguages.h"

QString rawValue(AppLanguage language)
{
    switch (language) {
    case AppLanguage::korean:
        return QStringLiteral("ko");
    case AppLanguage::english:
        return QStringLiteral("en");
    case AppLanguage::khmer:
        return QStringLiteral("km");
    case AppLanguage::japanese:
        return QStringLiteral("ja");
    case AppLanguage::chinese:
        return QStringLiteral("zh");
    }
    return QStringLiteral("en");
}

QString displayName(AppLanguage language)
{
    switch (language) {
    case AppLanguage::korean:
        return QStringLiteral("한국어");
    case AppLanguage::english:
        return QStringLiteral("English");
    case AppLanguage::khmer:
        return QStringLiteral("ខ្មែរ");
    case AppLanguage::japanese:
        return QStringLiteral("日本語");
    case AppLanguage::chinese:
        return QStringLiteral("中文");
    }
    return QStringLiteral("English");
}

template <>
std::optional<AppLanguage> fromRawValue<AppLanguage>(const QString& text)
{
    return caseWithRawValue<AppLanguage>(text);
}

template <>
QList<AppLanguage> allCases<AppLanguage>()
{
    return {AppLanguage::korean, AppLanguage::english, AppLanguage::khmer, AppLanguage::japanese,
            AppLanguage::chinese};
}

QVariant preferredLanguagesValue()
{
    const QVariant stored = UserDefaults::standard().value(QString::fromLatin1(appleLanguagesKey));
    if (stored.isValid())
        return stored;
    return SystemLanguages::preferredLanguages();
}

AppLanguage appLanguageForPreferredLanguages(const QVariant& languages)
{
    QVariant first;
    if (languages.typeId() == QMetaType::QStringList) {
        const QStringList list = languages.toStringList();
        if (!list.isEmpty())
            first = list.first();
    } else if (languages.typeId() == QMetaType::QVariantList) {
        const QVariantList list = languages.toList();
        if (!list.isEmpty())
            first = list.first();
    }
    if (first.typeId() != QMetaType::QString)
        return AppLanguage::korean;

    const QString code = first.toString();
    const struct {
        const char* prefix;
        AppLanguage language;
    } rules[] = {
        {"km", AppLanguage::khmer},   {"ja", AppLanguage::japanese}, {"zh", AppLanguage::chinese},
        {"en", AppLanguage::english}, {"ko", AppLanguage::korean},
    };
    for (const auto& rule : rules) {
        if (code.startsWith(QLatin1String(rule.prefix)))
            return rule.language;
    }
    return AppLanguage::english;
}

AppLanguage currentAppLanguage()
{
    return appLanguageForPreferredLanguages(preferredLanguagesValue());
}

void setPreferredAppLanguage(AppLanguage language)
{
    UserDefaults::standard().setValue(QString::fromLatin1(appleLanguagesKey), QStringList{rawValue(language)});
}
