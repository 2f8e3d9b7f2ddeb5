#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

// The pointer effect chosen on the presentation surfaces. Raw values are the case names.
enum class PresentationPointerEffect { none, spotlight, zoom };

QString rawValue(PresentationPointerEffect effect);
template <> std::optional<PresentationPointerEffect> fromRawValue<PresentationPointerEffect>(const QString& rawValue);
template <> QList<PresentationPointerEffect> allCases<PresentationPointerEffect>();

// The effect of the first letter shortcut with that virtual key code: 13 (W) spotlight, 6 (Z)
// zoom; none for every other key code.
std::optional<PresentationPointerEffect> presentationPointerEffectForKeyCode(int keyCode);
// The letter of the effect's shortcut: "W" for spotlight, "Z" for zoom, none for none.
std::optional<QString> shortcutKeyLabel(PresentationPointerEffect effect);
