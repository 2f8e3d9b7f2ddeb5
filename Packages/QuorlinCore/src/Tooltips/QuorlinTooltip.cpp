#include "Tooltips/QuorlinTooltip.h"

#include "Tooltips/QuorlinTooltipController.h"

void QuorlinTooltip::dismiss()
{
    QuorlinTooltipController::shared().orderOut();
}
