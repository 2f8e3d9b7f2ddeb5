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
