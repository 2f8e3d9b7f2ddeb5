#include "Drawing/DrawFillStyle.h"

#include "Localization/L.h"

QString rawValue(DrawFillStyle style)
{
    switch (style) {
    case DrawFillStyle::hachure:
        return QStringLiteral("hachure");
    case DrawFillStyle::crossHatch:
        return QStringLiteral("crossHatch");
    case DrawFillStyle::solid:
        return QStringLiteral("solid");
    }
    return {};
}

QString displayName(DrawFillStyle style)
{
    switch (style) {
    case DrawFillStyle::hachure:
        return L::t(QStringLiteral("사선"), QStringLiteral("Hachure"));
    case DrawFillStyle::crossHatch:
        return L::t(QStringLiteral("격자"), QStringLiteral("Cross-hatch"));
    case DrawFillStyle::solid:
        return L::t(QStringLiteral("단색"), QStringLiteral("Solid"));
    }
    return {};
}

template <> QList<DrawFillStyle> allCases<DrawFillStyle>()
{
    return { DrawFillStyle::hachure, DrawFillStyle::crossHatch, DrawFillStyle::solid };
}

template <> std::optional<DrawFillStyle> fromRawValue<DrawFillStyle>(const QString& value)
{
    return caseWithRawValue<DrawFillStyle>(value);
}
