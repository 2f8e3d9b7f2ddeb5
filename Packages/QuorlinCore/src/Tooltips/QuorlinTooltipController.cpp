#include "Tooltips/QuorlinTooltipController.h"

#include "Geometry/ScreenCoordinates.h"
#include "Tooltips/QuorlinTooltipBubbleView.h"
#include "Tooltips/QuorlinTooltipWindow.h"
#include "Tooltips/TooltipScreenFrame.h"
#include "Windows/WindowStacker.h"

#include <algorithm>
#include <cmath>

QuorlinTooltipController& QuorlinTooltipController::shared()
{
    static QuorlinTooltipController* controller = new QuorlinTooltipController;
    return *controller;
}

QuorlinTooltipController::QuorlinTooltipController()
    : bubbleView_(new QuorlinTooltipBubbleView)
{
}

QuorlinTooltipWindow* QuorlinTooltipController::window()
{
    if (!window_)
        window_ = std::make_unique<QuorlinTooltipWindow>(bubbleView_);
    return window_.get();
}

qreal QuorlinTooltipController::maximumBubbleWidth(const QRectF& visibleFrame)
{
    return std::clamp<qreal>(visibleFrame.width() - 16, 140, 280);
}

QPointF QuorlinTooltipController::bubbleOrigin(
    const QRectF& anchor, const QRectF& frame, const QSizeF& size, QuorlinTooltipPlacement preferred)
{
    // y-up rectangles: top() is the minimum y, bottom() the maximum y.
    const qreal above = anchor.bottom() + gap;
    const qreal below = anchor.top() - gap - size.height();
    qreal y;
    if (preferred == QuorlinTooltipPlacement::below) {
        y = below >= frame.top() + margin ? below : std::min(above, frame.bottom() - size.height() - margin);
    } else {
        y = above + size.height() <= frame.bottom() - margin ? above : std::max(below, frame.top() + margin);
    }
    qreal x = anchor.center().x() - size.width() / 2;
    x = std::max(x, frame.left() + margin);
    x = std::min(x, frame.right() - size.width() - margin);
    return {x, y};
}

void QuorlinTooltipController::show(
    const QString& text, const QRectF& anchorRect, QuorlinTooltipPlacement preferredPlacement, QScreen* screen)
{
    if (text.isEmpty() || !TooltipScreenFrame::isFinite(anchorRect)) {
        orderOut();
        return;
    }
    const QRectF frame = TooltipScreenFrame::visibleFrame(anchorRect, screen, 320, 120);
    if (!TooltipScreenFrame::isUsable(frame)) {
        orderOut();
        return;
    }
    const QSizeF size = QuorlinTooltipBubbleView::preferredSize(text, maximumBubbleWidth(frame));
    if (!std::isfinite(size.width()) || size.width() <= 0 || !std::isfinite(size.height()) || size.height() <= 0) {
        orderOut();
        return;
    }
    QuorlinTooltipWindow* tooltipWindow = window();
    bubbleView_->setText(text);
    const QPointF origin = bubbleOrigin(anchorRect, frame, size, preferredPlacement);
    if (!std::isfinite(origin.x()) || !std::isfinite(origin.y())) {
        orderOut();
        return;
    }
    tooltipWindow->setGeometry(ScreenCoordinates::toQt(QRectF(origin, size)).toRect());
    bubbleView_->updateTextFieldFrame();
    bubbleView_->repaint();
    WindowStacker::shared().orderFront(tooltipWindow);
}

void QuorlinTooltipController::orderOut()
{
    window()->hide();
}
