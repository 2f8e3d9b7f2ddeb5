#include "Tooltips/CapturePanelTooltipBridge.h"

#include "Time/MediaClock.h"
#include "Tooltips/CaptureHoverTooltipController.h"

void CapturePanelTooltipBridge::hide()
{
    CaptureHoverTooltipController::shared().orderOut();
}

void CapturePanelTooltipBridge::suppressBriefly(double seconds)
{
    CaptureHoverTooltipController::setSuppressedUntil(MediaClock::now() + seconds);
    CaptureHoverTooltipController::shared().orderOut();
}
