#include "CapturePanel/CapturePanelSettings.h"

void CapturePanelSettings::setHaloToggle(bool on)
{
    setCursorHaloEnabled(on);
    if (on)
        setLaserPointerEnabled(false);
}

void CapturePanelSettings::setLaserToggle(bool on)
{
    setLaserPointerEnabled(on);
    if (on)
        setCursorHaloEnabled(false);
}

void MemoryCapturePanelSettings::setMode(OverlayMode mode)
{
    mode_ = mode;
    emit modeChanged();
}

void MemoryCapturePanelSettings::setCursorHaloEnabled(bool enabled)
{
    cursorHalo_ = enabled;
    emit liveOverlayChanged();
}

void MemoryCapturePanelSettings::setLaserPointerEnabled(bool enabled)
{
    laser_ = enabled;
    emit liveOverlayChanged();
}

void MemoryCapturePanelSettings::setClickEffectsEnabled(bool enabled)
{
    click_ = enabled;
    emit liveOverlayChanged();
}

void MemoryCapturePanelSettings::setKeyDisplayEnabled(bool enabled)
{
    key_ = enabled;
    emit liveOverlayChanged();
}
