#pragma once

#include <QuorlinCore/Overlay/ClickEffectStyle.h>
#include <QuorlinCore/Overlay/KeyDisplayPosition.h>

#include <QColor>

// What the pointer overlays read from the settings, afresh at every event and every draw (nothing
// is cached: a settings change shows at the next redraw). The application's settings object
// implements it.
class OverlaySettingsProviding {
public:
    virtual ~OverlaySettingsProviding() = default;

    // Lifetime of a click effect, in seconds.
    virtual qreal clickEffectDuration() const = 0;
    // Record the trail; draw the trail and the laser head.
    virtual bool laserPointerEnabled() const = 0;
    virtual bool cursorHaloEnabled() const = 0;
    // Accept clicks.
    virtual bool clickEffectsEnabled() const = 0;
    // Accept key presses.
    virtual bool keyDisplayEnabled() const = 0;
    // Accept only key presses that carry a modifier.
    virtual bool keyDisplayOnlyModifiers() const = 0;
    // Radius of the spotlight hole, in points.
    virtual qreal spotlightRadius() const = 0;
    // Alpha of the black dimming outside the hole.
    virtual qreal dimOpacity() const = 0;
    // Outer radius of the halo, in points.
    virtual qreal haloRadius() const = 0;
    virtual QColor haloColor() const = 0;
    // Alpha factor of the halo rings.
    virtual qreal haloOpacity() const = 0;
    // Colour of left-click effects.
    virtual QColor leftClickColor() const = 0;
    // Colour of all other click effects.
    virtual QColor rightClickColor() const = 0;
    virtual ClickEffectStyle clickEffectStyle() const = 0;
    // Where the caption row goes.
    virtual KeyDisplayPosition keyDisplayPosition() const = 0;
};
