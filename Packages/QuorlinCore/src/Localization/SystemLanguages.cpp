#include "Localization/SystemLanguages.h"

#include <QtGlobal>

QStringList SystemLanguages::preferredLanguages()
{
    return preferredLanguages([](const char* name) { return qEnvironmentVariable(name); });
}

QStringList SystemLanguages::preferredLanguages(const EnvironmentReader& environment)
{
    QStringList languages;
    const auto add = [&languages](const QString& localeName) {
        const std::optional<QString> code = languageCode(localeName);
        if (code && !languages.contains(*code))
            languages.append(*code);
    };

    for (const QString& entry : environment("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        add(entry);

    // POSIX precedence: the first of these that is set and not empty is the messages locale.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment(name);
        if (!value.isEmpty()) {
            add(value);
            break;
        }
    }
    return languages;
}

std::optional<QString> SystemLanguages::languageCode(const QString& localeName)
{
    // language[_territory][.codeset][@modifier]
    QString name = localeName.trimmed();
    name = name.left(name.indexOf(QLatin1Char('@')));
    name = name.left(name.indexOf(QLatin1Char('.')));
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return std::nullopt;
    qsizetype end = name.indexOf(QLatin1Char('_'));
    if (end < 0)
        end = name.indexOf(QLatin1Char('-'));
    const QString code = name.left(end);
    if (code.isEmpty())
        return std::nullopt;
    return code;
}
