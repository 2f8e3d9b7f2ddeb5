#include "Overlay/PresentationPointerEffectShortcutItem.h"

QString PresentationPointerEffectShortcutItem::id() const
{
    return QString::number(keyCode) + QLatin1Char('-') + rawValue(effect);
}

const QList<PresentationPointerEffectShortcutItem>& PresentationPointerEffectShortcutItem::shortcutItems()
{
    static const QList<PresentationPointerEffectShortcutItem> items {
        { 13, QStringLiteral("W"), PresentationPointerEffect::spotlight },
        { 6, QStringLiteral("Z"), PresentationPointerEffect::zoom },
    };
    return items;
}

std::optional<PresentationPointerEffectShortcutItem> PresentationPointerEffectShortcutItem::item(
    PresentationPointerEffect effect)
{
    for (const PresentationPointerEffectShortcutItem& candidate : shortcutItems()) {
        if (candidate.effect == effect)
            return candidate;
    }
    return std::nullopt;
}
