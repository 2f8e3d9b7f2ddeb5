#include "Overlay/PresentationPointerEffect.h"

#include "Overlay/PresentationPointerEffectShortcutItem.h"

QString rawValue(PresentationPointerEffect effect)
{
    switch (effect) {
    case PresentationPointerEffect::none:
        return QStringLiteral("none");
    case PresentationPointerEffect::spotlight:
        return QStringLiteral("spotlight");
    case PresentationPointerEffect::zoom:
        return QStringLiteral("zoom");
    }
    return QStringLiteral("none");
}

template <> QList<PresentationPointerEffect> allCases<PresentationPointerEffect>()
{
    return { PresentationPointerEffect::none, PresentationPointerEffect::spotlight, PresentationPointerEffect::zoom };
}

template <> std::optional<PresentationPointerEffect> fromRawValue<PresentationPointerEffect>(const QString& text)
{
    return caseWithRawValue<PresentationPointerEffect>(text);
}

std::optional<PresentationPointerEffect> presentationPointerEffectForKeyCode(int keyCode)
{
    for (const PresentationPointerEffectShortcutItem& item : PresentationPointerEffectShortcutItem::shortcutItems()) {
        if (item.keyCode == keyCode)
            return item.effect;
    }
    return std::nullopt;
}

std::optional<QString> shortcutKeyLabel(PresentationPointerEffect effect)
{
    if (const auto item = PresentationPointerEffectShortcutItem::item(effect))
        return item->keyLabel;
    return std::nullopt;
}
