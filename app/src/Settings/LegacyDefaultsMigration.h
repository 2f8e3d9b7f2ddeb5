#pragma once

#include <QuorlinApp/Settings/SettingsDefaults.h>

#include <QString>
#include <QStringList>

class UserDefaults;

// The start-up steps that carry preferences of former versions over: the one-time copy of the
// former product's user defaults, and reading a Boolean that older versions kept under other
// key names.
class LegacyDefaultsMigration {
public:
    LegacyDefaultsMigration() = delete;

    // Present (whatever its value) once the copy has run; never removed by a preference reset.
    static const QString flagKey;

    // Unless the flag is present: copies every key of the former product's defaults that the
    // target does not hold yet, values unchanged, then writes the flag (also when there is no
    // former store, or it is empty). A key the target holds is never overwritten.
    static void migrateLegacyDefaultsIfNeeded(UserDefaults& target, UserDefaults* formerProduct);

    // The Boolean under `key`; failing that, the first of `legacyKeys` (in order) that holds a
    // Boolean, which is then also written under `key` (the legacy key stays); failing that,
    // `fallback`, with nothing written.
    static bool migratedBool(
        SettingsDefaults defaults, const QString& key, const QStringList& legacyKeys, bool fallback);
};
