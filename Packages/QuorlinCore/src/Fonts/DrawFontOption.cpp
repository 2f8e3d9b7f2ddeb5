#include "Fonts/DrawFontOption.h"

#include "Fonts/FontNameIndex.h"
#include "Localization/L.h"

#include <QFontDatabase>

QFont DrawFontOption::resolveFont(const std::optional<QString>& name, qreal size, QFont::Weight weight)
{
    if (name && !name->isEmpty()) {
        if (auto font = installedFont(*name, size))
            return *font;
    }
    return systemFont(size, weight);
}

QString DrawFontOption::displayName(const std::optional<QString>& name)
{
    if (!name || name->isEmpty())
        return L::t(QStringLiteral("시스템"), QStringLiteral("System"), QString());
    const auto font = installedFont(*name, 13);
    if (!font)
        return *name;
    const auto names = FontNameIndex::namesOf(*font);
    if (names && !names->fullName.isEmpty())
        return names->fullName;
    if (names && !names->family.isEmpty())
        return names->family;
    if (!font->family().isEmpty())
        return font->family();
    return *name;
}

std::optional<QFont> DrawFontOption::installedFont(const QString& name, qreal size)
{
    if (auto font = FontNameIndex::fontForPostScriptName(name, size))
        return font;
    if (FontNameIndex::hasFamily(name)) {
        QFont font(name);
        font.setPointSizeF(size);
        return font;
    }
    return std::nullopt;
}

QFont DrawFontOption::systemFont(qreal size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}
