#include "CapturePanel/CapturePanelHoverCard.h"

#include <QuorlinCore/Tooltips/CapturePanelTooltipBridge.h>
#include <QuorlinCore/Tooltips/HoverPopover.h>

#include <QWidget>

namespace {

HoverPopover* popoverOf(const QWidget* control)
{
    return control ? control->findChild<HoverPopover*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void CapturePanelHoverCard::attach(
    QWidget* control, const QString& title, const QString& description, const QStringList& shortcut)
{
    if (!control)
        return;
    if (HoverPopover* existing = popoverOf(control)) {
        if (existing->title() != title || existing->description() != description || existing->shortcut() != shortcut)
            existing->setContent(title, description, shortcut);
        return;
    }
    hoverPopover(control, title, description, shortcut);
}

std::optional<CapturePanelHoverCard::Content> CapturePanelHoverCard::content(const QWidget* control)
{
    if (const HoverPopover* popover = popoverOf(control))
        return Content { popover->title(), popover->description(), popover->shortcut() };
    return std::nullopt;
}

void CapturePanelHoverCard::suppressBriefly(double seconds)
{
    CapturePanelTooltipBridge::suppressBriefly(seconds);
}

void CapturePanelHoverCard::hide()
{
    CapturePanelTooltipBridge::hide();
}
