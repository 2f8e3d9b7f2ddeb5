#include "Overlay/KeyDisplayPosition.h"

#include "Localization/L.h"

QString rawValue(KeyDisplayPosition position)
{
    switch (position) {
    case KeyDisplayPosition::bottomCenter:
        return QStringLiteral("bottomCenter");
    case KeyDisplayPosition::bottomLeft:
        return QStringLiteral("bottomLeft");
    case KeyDisplayPosition::bottomRight:
        return QStringLiteral("bottomRight");
    case KeyDisplayPosition::topCenter:
        return QStringLiteral("topCenter");
    }
    return QStringLiteral("bottomCenter");
}

QString displayName(KeyDisplayPosition position)
{
    switch (position) {
    case KeyDisplayPosition::bottomCenter:
        return L::t(QStringLiteral("하단 중앙"), QStringLiteral("Bottom Center"));
    case KeyDisplayPosition::bottomLeft:
        return L::t(QStringLiteral("하단 왼쪽"), QStringLiteral("Bottom Left"));
    case KeyDisplayPosition::bottomRight:
        return L::t(QStringLiteral("하단 오른쪽"), QStringLiteral("Bottom Right"));
    case KeyDisplayPosition::topCenter:
        return L::t(QStringLiteral("상단 중앙"), QStringLiteral("Top Center"));
    }
    return QString();
}

template <> QList<KeyDisplayPosition> allCases<KeyDisplayPosition>()
{
    return { KeyDisplayPosition::bottomCenter, KeyDisplayPosition::bottomLeft, KeyDisplayPosition::bottomRight,
        KeyDisplayPosition::topCenter };
}

template <> std::optional<KeyDisplayPosition> fromRawValue<KeyDisplayPosition>(const QString& text)
{
    return caseWithRawValue<KeyDisplayPosition>(text);
}
