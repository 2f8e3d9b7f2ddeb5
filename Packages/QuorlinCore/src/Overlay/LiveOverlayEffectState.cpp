#include "Overlay/LiveOverlayEffectState.h"

bool LiveOverlayEffectState::anyEnabled() const
{
    return cursorHaloEnabled || laserPointerEnabled || clickEffectsEnabled || keyDisplayEnabled;
}

LiveOverlayEffectState LiveOverlayEffectState::toggling(LiveOverlayEffectItem item) const
{
    LiveOverlayEffectState next = *this;
    switch (item) {
    case LiveOverlayEffectItem::cursorHalo:
        next.cursorHaloEnabled = !cursorHaloEnabled;
        next.laserPointerEnabled = cursorHaloEnabled && laserPointerEnabled;
        break;
    case LiveOverlayEffectItem::laserPointer:
        next.laserPointerEnabled = !laserPointerEnabled;
        next.cursorHaloEnabled = laserPointerEnabled && cursorHaloEnabled;
        break;
    case LiveOverlayEffectItem::clickEffects:
        next.clickEffectsEnabled = !clickEffectsEnabled;
        break;
    case LiveOverlayEffectItem::keyDisplay:
        next.keyDisplayEnabled = !keyDisplayEnabled;
        break;
    }
    return next;
}
