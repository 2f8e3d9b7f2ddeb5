#include "Settings/LegacyDefaultsMigration.h"

#include <QuorlinCore/Defaults/UserDefaults.h>

const QString LegacyDefaultsMigration::flagKey = QStringLiteral("quorlinLegacyDefaultsMigrated");

void LegacyDefaultsMigration::migrateLegacyDefaultsIfNeeded(UserDefaults& target, UserDefaults* formerProduct)
{
    if (target.contains(flagKey))
        return;
    // Everything is gathered first and written in one go: a former store with thousands of keys
    // costs one write, not one per key.
    QVariantMap copied;
    if (formerProduct) {
        const QStringList keys = formerProduct->allKeys();
        for (const QString& key : keys) {
            if (target.contains(key))
                continue;
            const QVariant value = formerProduct->value(key);
            if (value.isValid())
                copied.insert(key, value);
        }
    }
    copied.insert(flagKey, true);
    target.setValues(copied);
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
