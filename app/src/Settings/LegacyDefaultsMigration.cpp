#include "Settings/LegacyDefaultsMigration.h"

#include <QuorlinCore/Defaults/UserDefaults.h>

const QString LegacyDefaultsMigration::flagKey = QStringLiteral("quorlinLegacyDefaultsMigrated");

void LegacyDefaultsMigration::migrateLegacyDefaultsIfNeeded(UserDefaults& target, UserDefaults* formerProduct)
{
    if (target.contains(flagKey))
        return;
    if (formerProduct) {
        const QStringList keys = formerProduct->allKeys();
        for (const QString& key : keys) {
            if (target.contains(key))
                continue;
            const QVariant value = formerProduct->value(key);
            if (value.isValid())
                target.setValue(key, value);
        }
    }
    target.setValue(flagKey, true);
}

bool LegacyDefaultsMigration::migratedBool(
    SettingsDefaults defaults, const QString& key, const QStringList& legacyKeys, bool fallback)
{
    if (const std::optional<bool> current = defaults.storedBool(key))
        return *current;
    for (const QString& legacyKey : legacyKeys) {
        if (const std::optional<bool> legacy = defaults.storedBool(legacyKey)) {
            defaults.setBool(key, *legacy);
            return *legacy;
        }
    }
    return fallback;
}
