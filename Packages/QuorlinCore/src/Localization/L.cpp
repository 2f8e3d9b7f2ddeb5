#include "Localization/L.h"

#include "Defaults/UserDefaults.h"
#include "Localization/AppLanguage.h"
#include "Localization/LStringRegistry.h"
#include "Localization/StableFNVHash.h"

QString L::t(const QString& ko, const QString& en, const QString& km)
{
    LStringRegistry::shared().registerText(ko, en, km);

    // Language and override are read afresh every time: a change shows at the next lookup.
    const AppLanguage language = currentAppLanguage();
    const QString key = QLatin1String("langOverride.") + rawValue(language) + QLatin1Char('.') + stableFNVHash(ko);
    const QVariant stored = UserDefaults::standard().value(key);
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        if (!text.isEmpty())
            return text;
    }

    switch (language) {
    case AppLanguage::korean:
        return ko;
    case AppLanguage::english:
        return en;
    case AppLanguage::khmer:
        return km.isEmpty() ? en : km;
    case AppLanguage::japanese:
    case AppLanguage::chinese:
        return en;
    }
    return en;
}
