#include "Tooltips/HoverPopover.h"

#include "Geometry/ScreenCoordinates.h"
#include "Time/MediaClock.h"
#include "Tooltips/CaptureHoverTooltipController.h"

#include <QEvent>

HoverPopover::HoverPopover(
    QWidget* control, const QString& title, const QString& description, const QStringList& shortcut)
    : QObject(control)
    , control_(control)
    , title_(title)
    , description_(description)
    , shortcut_(shortcut)
{
    control->setAttribute(Qt::WA_Hover);
    control->installEventFilter(this);
}

void HoverPopover::setContent(const QString& title, const QString& description, const QStringList& shortcut)
{
    title_ = title;
    description_ = description;
    shortcut_ = shortcut;
    if (visible_)
        refreshPopover();
}

QRectF HoverPopover::anchorRect() const
{
    if (!control_)
        return {};
    const QPointF centre = control_->mapToGlobal(QRectF(control_->rect()).center());
    return QRectF(ScreenCoordinates::fromQt(centre), QSizeF(0, 0));
}

void HoverPopover::refreshPopover()
{
    if (description_.isEmpty() || !visible_ || !isHovering_)
        return;
    if (!control_ || !control_->isVisible())
        return;
    CaptureHoverTooltipController::shared().show(title_, description_, shortcut_, anchorRect(), control_->screen());
}

void HoverPopover::hoverChanged(bool inside)
{
    if (description_.isEmpty())
        return;
    delayTask_.cancel();
    isHovering_ = inside;
    if (!inside) {
        visible_ = false;
        CaptureHoverTooltipController::shared().orderOut();
        return;
    }
    delayTask_.start(CaptureHoverTooltipController::showDelay, [this] {
        visible_ = true;
        refreshPopover();
    });
}

void HoverPopover::tapped()
{
    delayTask_.cancel();
    isHovering_ = false;
    visible_ = false;
    CaptureHoverTooltipController::setSuppressedUntil(
        MediaClock::now() + CaptureHoverTooltipController::clickSuppression);
    CaptureHoverTooltipController::shared().orderOut();
}

void HoverPopover::disappeared()
{
    delayTask_.cancel();
    visible_ = false;
    CaptureHoverTooltipController::shared().orderOut();
}

bool HoverPopover::eventFilter(QObject* watched, QEvent* event)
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
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        tapped();
        break;
    case QEvent::Hide:
        disappeared();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (visible_)
            refreshPopover();
        break;
    default:
        break;
    }
    return false;
}

HoverPopover* hoverPopover(
    QWidget* control, const QString& title, const QString& description, const QStringList& shortcut)
{
    return new HoverPopover(control, title, description, shortcut);
}
