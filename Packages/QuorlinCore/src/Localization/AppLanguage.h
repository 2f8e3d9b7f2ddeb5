#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>
#include <QStringList>
#include <QVariant>

// The interface language. Raw values are the language codes; the cases are listed in the order
// of the language picker.
enum class AppLanguage { korean, english, khmer, japanese, chinese };

// "ko", "en", "km", "ja", "zh".
QString rawValue(AppLanguage language);
// Each language's own name in its own script, the same whatever the interface language is.
QString displayName(AppLanguage language);
template <>
std::optional<AppLanguage> fromRawValue<AppLanguage>(const QString& rawValue);
template <>
QList<AppLanguage> allCases<AppLanguage>();

// The user-defaults key of the application's own preferred-language list (an array of texts).
inline constexpr const char* appleLanguagesKey = "AppleLanguages";

// The preferred languages in effect: the application's own list when it stored one in the
// standard user defaults (whatever its form), else the system's preferred languages.
QVariant preferredLanguagesValue();

// The language of a preferred-language list, by its first element alone: "km…" khmer, "ja…"
// japanese, "zh…" chinese, "en…" english, "ko…" korean (case-sensitive prefixes), any other
// language english; no list, an empty list or a first element that is no text korean.
AppLanguage appLanguageForPreferredLanguages(const QVariant& languages);

// The current interface language, read afresh on every call (no cache).
AppLanguage currentAppLanguage();

// Makes the language the application's only preferred language.
void setPreferredAppLanguage(AppLanguage language);
