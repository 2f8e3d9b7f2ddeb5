#pragma once

#include <QtGlobal>

// What the magnifier reads from the application's settings, afresh at every draw. The settings
// object implements it and outlives every magnifier window.
class ZoomSettingsProviding {
public:
    virtual ~ZoomSettingsProviding() = default;

    // Magnification; also printed on the loupe's label.
    virtual qreal zoomFactor() const = 0;
    // Loupe radius in device-independent pixels.
    virtual qreal zoomRadius() const = 0;
};
