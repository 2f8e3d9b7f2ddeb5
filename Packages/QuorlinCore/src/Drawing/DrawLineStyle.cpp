#include "Drawing/DrawLineStyle.h"

#include "Localization/L.h"

QString rawValue(DrawLineStyle style)
{
    switch (style) {
    case DrawLineStyle::solid:
        return QStringLiteral("solid");
    case DrawLineStyle::dashed:
        return QStringLiteral("dashed");
    case DrawLineStyle::dotted:
        return QStringLiteral("dotted");
    }
    return {};
}

QString displayName(DrawLineStyle style)
{
    switch (style) {
    case DrawLineStyle::solid:
        return L::t(QStringLiteral("실선"), QStringLiteral("Solid"));
    case DrawLineStyle::dashed:
        return L::t(QStringLiteral("파선"), QStringLiteral("Dashed"));
    case DrawLineStyle::dotted:
        return L::t(QStringLiteral("점선"), QStringLiteral("Dotted"));
    }
    return {};
}

template <> QList<DrawLineStyle> allCases<DrawLineStyle>()
{
    return { DrawLineStyle::solid, DrawLineStyle::dashed, DrawLineStyle::dotted };
}

template <> std::optional<DrawLineStyle> fromRawValue<DrawLineStyle>(const QString& value)
{
    return caseWithRawValue<DrawLineStyle>(value);
}
