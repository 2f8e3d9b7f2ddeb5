#pragma once

#include <QuorlinCore/Overlay/OverlaySettingsProviding.h>

// Overlay settings a test sets field by field.
struct FakeOverlaySettings : OverlaySettingsProviding {
    qreal clickDuration = 0.5;
    bool laser = false;
    bool halo = false;
    bool clicksOn = true;
    bool keysOn = true;
    bool onlyModifiers = false;
    qreal spotlight = 50;
    qreal dim = 0.6;
    qreal haloSize = 40;
    QColor haloTint = QColor(255, 220, 0);
    qreal haloAlpha = 1;
    QColor leftColor = QColor(0, 120, 255);
    QColor rightColor = QColor(255, 60, 60);
    ClickEffectStyle style = ClickEffectStyle::ring;
    KeyDisplayPosition position = KeyDisplayPosition::bottomCenter;

    qreal clickEffectDuration() const override { return clickDuration; }
    bool laserPointerEnabled() const override { return laser; }
    bool cursorHaloEnabled() const override { return halo; }
    bool clickEffectsEnabled() const override { return clicksOn; }
    bool keyDisplayEnabled() const override { return keysOn; }
    bool keyDisplayOnlyModifiers() const override { return onlyModifiers; }
    qreal spotlightRadius() const override { return spotlight; }
    qreal dimOpacity() const override { return dim; }
    qreal haloRadius() const override { return haloSize; }
    QColor haloColor() const override { return haloTint; }
    qreal haloOpacity() const override { return haloAlpha; }
    QColor leftClickColor() const override { return leftColor; }
    QColor rightClickColor() const override { return rightColor; }
    ClickEffectStyle clickEffectStyle() const override { return style; }
    KeyDisplayPosition keyDisplayPosition() const override { return position; }
};
