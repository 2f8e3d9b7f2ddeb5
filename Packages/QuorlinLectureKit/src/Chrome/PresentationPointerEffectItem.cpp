#include "Chrome/PresentationPointerEffectItem.h"

#include <QuorlinCore/Localization/L.h>

QString PresentationPointerEffectItem::displayName() const
{
    return L::t(koLabel, enLabel);
}

QString PresentationPointerEffectItem::key() const
{
    return shortcutKeyLabel(effect).value_or(QString());
}

QString PresentationPointerEffectItem::displayNameWithShortcut() const
{
    const QString letter = key();
    return letter.isEmpty() ? displayName() : displayName() + QStringLiteral(" (") + letter + QStringLiteral(")");
}

QString PresentationPointerEffectItem::modeToggleTooltip() const
{
    return L::t(koLabel + QStringLiteral(" 모드 전환"), enLabel + QStringLiteral(" mode"));
}

const PresentationPointerEffectItem& PresentationPointerEffectItem::spotlight()
{
    static const PresentationPointerEffectItem item { PresentationPointerEffect::spotlight,
        QStringLiteral("sun.max.fill"), QStringLiteral("스포트라이트"), QStringLiteral("Spotlight") };
    return item;
}

const PresentationPointerEffectItem& PresentationPointerEffectItem::zoom()
{
    static const PresentationPointerEffectItem item { PresentationPointerEffect::zoom,
        QStringLiteral("plus.magnifyingglass"), QStringLiteral("돋보기"), QStringLiteral("Zoom") };
    return item;
}

const QList<PresentationPointerEffectItem>& PresentationPointerEffectItem::items()
{
    static const QList<PresentationPointerEffectItem> list { spotlight(), zoom() };
    return list;
}
