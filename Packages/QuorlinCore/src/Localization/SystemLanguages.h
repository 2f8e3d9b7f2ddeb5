#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The user's preferred languages as the desktop session states them in the locale environment:
// the LANGUAGE list first (colon separated, in order), then the locale in effect for messages
// (the first set of LC_ALL, LC_MESSAGES, LANG). Each entry is reduced to its language code
// ("ko_KR.UTF-8" → "ko"); "C" and "POSIX" name no language.
class SystemLanguages {
public:
    SystemLanguages() = delete;

    using EnvironmentReader = std::function<QString(const char* name)>;

    // Read from this process's environment.
    static QStringList preferredLanguages();
    // Read through the given reader (tests).
    static QStringList preferredLanguages(const EnvironmentReader& environment);

    // The language code of one locale name, or nothing for an empty name, "C" or "POSIX".
    static std::optional<QString> languageCode(const QString& localeName);
};
