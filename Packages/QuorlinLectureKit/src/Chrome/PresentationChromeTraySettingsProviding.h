#pragma once

#include <QuorlinCore/Drawing/DrawingTool.h>

// Decides whether the presenter tool capsule shows its property tray. Any type may implement it
// (the settings object, or a plain value in previews and tests).
class PresentationChromeTraySettingsProviding {
public:
    virtual ~PresentationChromeTraySettingsProviding() = default;

    virtual bool mousePassThroughEnabled() const = 0;
    virtual DrawingTool drawTool() const = 0;
};
