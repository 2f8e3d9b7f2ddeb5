#include "SlidePanel/SlidePanelTooltip.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipBubbleView.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipController.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipWindow.h>
#include <QuorlinCore/Tooltips/TooltipScreenFrame.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>

void SlidePanelTooltip::dismiss()
{
    SlidePanelTooltipController::shared().orderOut();
}

SlidePanelTooltipController& SlidePanelTooltipController::shared()
{
    // Lives for the rest of the process (its window must not outlive the application object's
    // teardown order, so it is never destroyed).
    static SlidePanelTooltipController* controller = new SlidePanelTooltipController;
    return *controller;
}

SlidePanelTooltipController::SlidePanelTooltipController()
    : bubbleView_(new QuorlinTooltipBubbleView)
{
    bubbleView_->setGeometry(0, 0, 0, 0);
}

SlidePanelTooltipController::~SlidePanelTooltipController() = default;

QuorlinTooltipWindow* SlidePanelTooltipController::window()
{
    if (!window_) {
        window_ = std::make_unique<QuorlinTooltipWindow>(bubbleView_);
        WindowStacker::shared().setLevel(window_.get(), WindowLevel::slidePanelTooltip);
    }
    return window_.get();
}

std::optional<QRectF> SlidePanelTooltipController::bubbleFrame(const QString& text, const QRectF& anchorRect,
    const QRectF& visibleFrame, SlidePanelTooltipPlacement preferredPlacement)
{
    if (!TooltipScreenFrame::isFinite(anchorRect) || !TooltipScreenFrame::isUsable(visibleFrame))
        return std::nullopt;
    const QSizeF size
        = QuorlinTooltipBubbleView::preferredSize(text, QuorlinTooltipController::maximumBubbleWidth(visibleFrame));
    if (!std::isfinite(size.width()) || size.width() <= 0 || !std::isfinite(size.height()) || size.height() <= 0)
        return std::nullopt;
    const QPointF origin = QuorlinTooltipController::bubbleOrigin(anchorRect, visibleFrame, size,
        preferredPlacement == SlidePanelTooltipPlacement::below ? QuorlinTooltipPlacement::below
                                                                : QuorlinTooltipPlacement::above);
    if (!std::isfinite(origin.x()) || !std::isfinite(origin.y()))
        return std::nullopt;
    return QRectF(origin, size);
}

void SlidePanelTooltipController::show(
    const QString& text, const QRectF& anchorRect, SlidePanelTooltipPlacement preferredPlacement, QScreen* screen)
{
    if (!TooltipScreenFrame::isFinite(anchorRect)) {
        orderOut();
        return;
    }
    const QRectF frame = TooltipScreenFrame::visibleFrame(anchorRect, screen, 320, 120);
    const auto bubble = bubbleFrame(text, anchorRect, frame, preferredPlacement);
    if (!bubble) {
        orderOut();
        return;
    }
    QuorlinTooltipWindow* tooltipWindow = window();
    bubbleView_->setText(text);
    tooltipWindow->setGeometry(ScreenCoordinates::toQt(*bubble).toRect());
    bubbleView_->updateTextFieldFrame();
    bubbleView_->update();
    WindowStacker::shared().orderFront(tooltipWindow);
}

void SlidePanelTooltipController::orderOut()
{
    window()->hide();
}

SlidePanelTooltipModifier::SlidePanelTooltipModifier(
    QWidget* control, const QString& text, SlidePanelTooltipPlacement placement, bool enabled)
    : QObject(control)
    , control_(control)
    , text_(text)
    , placement_(placement)
    , enabled_(enabled)
{
    control->setAttribute(Qt::WA_Hover);
    control->installEventFilter(this);
}

void SlidePanelTooltipModifier::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled_) {
        isHovering_ = false;
        SlidePanelTooltipController::shared().orderOut();
    }
}

void SlidePanelTooltipModifier::refreshTooltip()
{
    if (!enabled_ || !isHovering_ || !control_ || !control_->window()->windowHandle())
        return;
    // The anchor is the control's centre point, as a rectangle without size.
    const QPointF centre = control_->mapToGlobal(QPointF(control_->rect().center()) + QPointF(0.5, 0.5));
    const QRectF anchor = ScreenCoordinates::fromQt(QRectF(centre, QSizeF(0, 0)));
    if (!TooltipScreenFrame::isFinite(anchor)) {
        SlidePanelTooltipController::shared().orderOut();
        return;
    }
    SlidePanelTooltipController::shared().show(text_, anchor, placement_, control_->screen());
}

bool SlidePanelTooltipModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == control_) {
        switch (event->type()) {
        case QEvent::Enter:
            if (enabled_) {
                isHovering_ = true;
                refreshTooltip();
            } else {
                SlidePanelTooltipController::shared().orderOut();
            }
            break;
        case QEvent::Leave:
            isHovering_ = false;
            SlidePanelTooltipController::shared().orderOut();
            break;
        case QEvent::Hide:
            SlidePanelTooltip::dismiss();
            isHovering_ = false;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

SlidePanelTooltipModifier* slidePanelTooltip(
    QWidget* control, const QString& text, SlidePanelTooltipPlacement placement, bool enabled)
{
    return new SlidePanelTooltipModifier(control, text, placement, enabled);
}
