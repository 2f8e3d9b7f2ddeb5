#include "Overlay/ClickEffectStyle.h"

#include "Localization/L.h"

QString rawValue(ClickEffectStyle style)
{
    switch (style) {
    case ClickEffectStyle::ring:
        return QStringLiteral("ring");
    case ClickEffectStyle::pobblePaw:
        return QStringLiteral("pobblePaw");
    }
    return QStringLiteral("ring");
}

QString displayName(ClickEffectStyle style)
{
    switch (style) {
    case ClickEffectStyle::ring:
        return L::t(QStringLiteral("링"), QStringLiteral("Ring"));
    case ClickEffectStyle::pobblePaw:
        return L::t(QStringLiteral("포블 발바닥"), QStringLiteral("Pobble Paw"));
    }
    return QString();
}

template <> QList<ClickEffectStyle> allCases<ClickEffectStyle>()
{
    return { ClickEffectStyle::ring, ClickEffectStyle::pobblePaw };
}

template <> std::optional<ClickEffectStyle> fromRawValue<ClickEffectStyle>(const QString& text)
{
    return caseWithRawValue<ClickEffectStyle>(text);
}
