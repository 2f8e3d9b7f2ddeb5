#pragma once

#include <QuorlinCore/Defaults/UserDefaults.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

// Gives a test a known language setting: no locale in the environment and nothing stored under
// "AppleLanguages" or the text-override keys; everything is put back afterwards.
class LanguageScope {
public:
    LanguageScope()
    {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (qEnvironmentVariableIsSet(names[i]))
                saved_[i] = qgetenv(names[i]);
            qunsetenv(names[i]);
        }
        clearStore();
    }
    ~LanguageScope()
    {
        clearStore();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (saved_[i])
                qputenv(names[i], *saved_[i]);
            else
                qunsetenv(names[i]);
        }
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

    void setPreferred(const QStringList& languages)
    {
        UserDefaults::standard().setValue(QStringLiteral("AppleLanguages"), languages);
    }

private:
    static void clearStore()
    {
        UserDefaults& defaults = UserDefaults::standard();
        for (const QString& key : defaults.allKeys()) {
            if (key == QLatin1String("AppleLanguages") || key.startsWith(QLatin1String("langOverride.")))
                defaults.remove(key);
        }
    }

    static constexpr std::array<const char*, 4> names{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::array<std::optional<QByteArray>, 4> saved_;
};
