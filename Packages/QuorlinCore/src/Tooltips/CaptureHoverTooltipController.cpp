#include "Tooltips/CaptureHoverTooltipController.h"

#include "Geometry/ScreenCoordinates.h"
#include "Time/MediaClock.h"
#include "Tooltips/CaptureHoverTooltipCard.h"
#include "Tooltips/CaptureHoverTooltipWindow.h"
#include "Tooltips/TooltipScreenFrame.h"
#include "Windows/WindowStacker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
double& suppressedUntilStorage()
{
    static double value = -std::numeric_limits<double>::infinity();
    return value;
}
}  // namespace

CaptureHoverTooltipController& CaptureHoverTooltipController::shared()
{
    static CaptureHoverTooltipController* controller = new CaptureHoverTooltipController;
    return *controller;
}

CaptureHoverTooltipController::CaptureHoverTooltipController()
    : window_(std::make_unique<CaptureHoverTooltipWindow>())
{
}

double CaptureHoverTooltipController::suppressedUntil()
{
    return suppressedUntilStorage();
}

void CaptureHoverTooltipController::setSuppressedUntil(double mediaTime)
{
    suppressedUntilStorage() = mediaTime;
}

qreal CaptureHoverTooltipController::cardWidth(const QRectF& visibleFrame)
{
    return std::clamp<qreal>(visibleFrame.width() - 16, 180, 220);
}

qreal CaptureHoverTooltipController::cardHeight(qreal fittingHeight)
{
    if (!std::isfinite(fittingHeight) || fittingHeight <= 0)
        return 72;
    return std::ceil(std::max<qreal>(fittingHeight, 44));
}

QPointF CaptureHoverTooltipController::cardOrigin(const QRectF& anchor, const QRectF& frame, const QSizeF& card)
{
    // y-up rectangles: top() is the minimum y, bottom() the maximum y.
    const qreal below = anchor.top() - gap - card.height();
    qreal y;
    if (below >= frame.top() + margin) {
        y = below;
    } else {
        const qreal above = anchor.bottom() + gap;
        if (above + card.height() <= frame.bottom() - margin)
            y = above;
        else
            y = std::min(std::max(frame.top() + margin, below), frame.bottom() - card.height() - margin);
    }
    qreal x = anchor.center().x() - card.width() / 2;
    x = std::max(x, frame.left() + margin);
    x = std::min(x, frame.right() - card.width() - margin);
    return {x, y};
}

void CaptureHoverTooltipController::show(const QString& title, const QString& description, const QStringList& shortcut,
    const QRectF& anchorRect, QScreen* screen)
{
    if (MediaClock::now() < suppressedUntil() || !TooltipScreenFrame::isFinite(anchorRect) || description.isEmpty()) {
        orderOut();
        return;
    }
    const QRectF frame = TooltipScreenFrame::visibleFrame(anchorRect, screen, 320, 180);
    if (!TooltipScreenFrame::isUsable(frame)) {
        orderOut();
        return;
    }
    const qreal width = cardWidth(frame);
    const qreal height = cardHeight(CaptureHoverTooltipCard::fittingHeight(title, description, shortcut, width));
    window_->card()->setContent(title, description, shortcut);

    const QPointF origin = cardOrigin(anchorRect, frame, QSizeF(width, height));
    if (!std::isfinite(origin.x()) || !std::isfinite(origin.y())) {
        orderOut();
        return;
    }
    window_->setGeometry(ScreenCoordinates::toQt(QRectF(origin, QSizeF(width, height))).toRect());
    window_->card()->repaint();
    WindowStacker::shared().orderFront(window_.get());
}

void CaptureHoverTooltipController::orderOut()
{
    window_->hide();
}
