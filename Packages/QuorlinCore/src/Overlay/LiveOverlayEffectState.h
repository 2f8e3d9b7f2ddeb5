#pragma once

#include <QuorlinCore/Overlay/LiveOverlayEffectItem.h>

// The on/off state of the four live overlay effects. The cursor halo and the laser pointer exclude
// each other: switching one on switches the other off.
struct LiveOverlayEffectState {
    bool cursorHaloEnabled = false;
    bool laserPointerEnabled = false;
    bool clickEffectsEnabled = false;
    bool keyDisplayEnabled = false;

    bool anyEnabled() const;
    // A copy with the item's flag toggled: click and key flags simply invert; toggling the halo
    // keeps the laser on only when both were on before (so switching the halo on switches the laser
    // off, and switching it off leaves the laser as it was); the laser likewise.
    LiveOverlayEffectState toggling(LiveOverlayEffectItem item) const;
    LiveOverlayEffectState togglingCursorHalo() const { return toggling(LiveOverlayEffectItem::cursorHalo); }
    LiveOverlayEffectState togglingLaserPointer() const { return toggling(LiveOverlayEffectItem::laserPointer); }

    bool operator==(const LiveOverlayEffectState&) const = default;
};
