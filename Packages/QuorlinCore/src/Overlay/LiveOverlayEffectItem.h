#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

struct LiveOverlayEffectState;

// The four live overlay effects as the effects menus list them.
enum class LiveOverlayEffectItem { cursorHalo, laserPointer, clickEffects, keyDisplay };

QString rawValue(LiveOverlayEffectItem item);
// "Halo", "Laser Pointer", "Click Display", "Key Display".
QString displayName(LiveOverlayEffectItem item);
// The name of the item's symbol image ("cursorarrow.rays", "scope", "cursorarrow.click.2",
// "keyboard"); the menus map it to an icon.
QString symbolName(LiveOverlayEffectItem item);
// The state's flag of that item.
bool isEnabled(LiveOverlayEffectItem item, const LiveOverlayEffectState& state);
template <> std::optional<LiveOverlayEffectItem> fromRawValue<LiveOverlayEffectItem>(const QString& rawValue);
template <> QList<LiveOverlayEffectItem> allCases<LiveOverlayEffectItem>();
