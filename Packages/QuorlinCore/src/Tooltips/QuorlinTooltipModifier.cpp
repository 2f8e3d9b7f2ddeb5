#include "Tooltips/QuorlinTooltipModifier.h"

#include "Geometry/ScreenCoordinates.h"
#include "Tooltips/QuorlinTooltip.h"
#include "Tooltips/QuorlinTooltipController.h"
#include "Tooltips/TooltipScreenFrame.h"

#include <QEvent>

QuorlinTooltipModifier::QuorlinTooltipModifier(
    QWidget* control, const QString& text, QuorlinTooltipPlacement placement, bool enabled)
    : QObject(control)
    , control_(control)
    , text_(text)
    , placement_(placement)
    , enabled_(enabled)
{
    control->setAttribute(Qt::WA_Hover);
    control->installEventFilter(this);
}

void QuorlinTooltipModifier::setText(const QString& text)
{
    text_ = text;
    if (isHovering_)
        refreshTooltip();
}

QRectF QuorlinTooltipModifier::anchorRect() const
{
    if (!control_)
        return {};
    const QRectF local(control_->rect());
    const QRectF global(control_->mapToGlobal(local.topLeft()), local.size());
    return ScreenCoordinates::fromQt(global);
}

void QuorlinTooltipModifier::refreshTooltip()
{
    if (!enabled_ || text_.isEmpty() || !isHovering_ || !control_ || !control_->isVisible())
        return;
    const QRectF anchor = anchorRect();
    if (!TooltipScreenFrame::isFinite(anchor)) {
        QuorlinTooltip::dismiss();
        return;
    }
    QuorlinTooltipController::shared().show(text_, anchor, placement_, control_->screen());
}

void QuorlinTooltipModifier::hoverChanged(bool inside)
{
    if (enabled_ && !text_.isEmpty()) {
        isHovering_ = inside;
        if (inside)
            refreshTooltip();
        else
            QuorlinTooltip::dismiss();
        return;
    }
    isHovering_ = false;
    QuorlinTooltip::dismiss();
}

bool QuorlinTooltipModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != control_)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        hoverChanged(true);
        break;
    case QEvent::Leave:
        hoverChanged(false);
        break;
    case QEvent::Hide:
        QuorlinTooltip::dismiss();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (enabled_ && isHovering_)
            refreshTooltip();
        break;
    default:
        break;
    }
    return false;
}

QuorlinTooltipModifier* quorlinTooltip(
    QWidget* control, const QString& text, QuorlinTooltipPlacement placement, bool enabled)
{
    return new QuorlinTooltipModifier(control, text, placement, enabled);
}
