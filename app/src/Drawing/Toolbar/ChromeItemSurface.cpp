#include "Drawing/Toolbar/ChromeItemSurface.h"

#include "CapturePanel/LogoTween.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Time/MediaClock.h>
#include <QuorlinCore/Tooltips/QuorlinTooltipController.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

ChromeItemSurface::ChromeItemSurface(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    frameTimer_.setInterval(16);
    connect(&frameTimer_, &QTimer::timeout, this, &ChromeItemSurface::advanceMotions);
}

namespace {

double springValue(double from, double to, double seconds, const ChromeSpring& spring)
{
    if (seconds <= 0)
        return from;
    if (seconds >= LogoEasing::springSettleSeconds(spring.response, spring.dampingFraction))
        return to;
    return from + (to - from) * LogoEasing::spring(seconds, spring.response, spring.dampingFraction);
}

} // namespace

void ChromeItemSurface::animate(const QString& key, double target, const ChromeSpring& spring)
{
    const double now = MediaClock::now();
    const auto found = motions_.constFind(key);
    // A new motion starts from wherever the value is now, so a quick reversal never jumps.
    const double from = found == motions_.cend()
        ? (target > 0.5 ? 0.0 : 1.0)
        : springValue(found->from, found->to, now - found->startedAt, found->spring);
    motions_.insert(key, Motion { from, target, now, spring });
    if (!frameTimer_.isActive())
        frameTimer_.start();
    update();
}

double ChromeItemSurface::motionValue(const QString& key, double fallback) const
{
    const auto found = motions_.constFind(key);
    if (found == motions_.cend())
        return fallback;
    return springValue(found->from, found->to, MediaClock::now() - found->startedAt, found->spring);
}

bool ChromeItemSurface::isAnimating() const
{
    const double now = MediaClock::now();
    for (const Motion& motion : motions_) {
        if (now - motion.startedAt
            < LogoEasing::springSettleSeconds(motion.spring.response, motion.spring.dampingFraction))
            return true;
    }
    return false;
}

double ChromeItemSurface::hoverAmount(const QString& id) const
{
    const ChromeItem* control = item(id);
    const bool hovered = control && control->enabled && id == hoveredId_;
    return motionValue(QStringLiteral("hover:") + id, hovered ? 1 : 0);
}

void ChromeItemSurface::advanceMotions()
{
    update();
    if (isAnimating())
        return;
    frameTimer_.stop();
    // Settled values are their targets: keep only what is not at rest.
    for (auto it = motions_.begin(); it != motions_.end();) {
        if (it->to == 0 && it.key().startsWith(QStringLiteral("hover:")))
            it = motions_.erase(it);
        else
            ++it;
    }
    motionsSettled();
}

bool ChromeItemSurface::hasControlAt(const QPointF& point) const
{
    const ChromeItem* control = itemAt(point);
    return control && control->enabled;
}

void ChromeItemSurface::rebuild()
{
    // A rebuild asked for from inside one (a hover change it caused) runs right after it.
    if (rebuilding_) {
        rebuildAgain_ = true;
        return;
    }
    rebuilding_ = true;
    do {
        rebuildAgain_ = false;
        layOut();
    } while (rebuildAgain_);
    rebuilding_ = false;
    update();
    emit rebuilt();
}

void ChromeItemSurface::layOut()
{
    QList<ChromeItem> items;
    QSizeF size;
    QPainterPath outline;
    build(items, size, outline);
    // A hovered control that is gone, or now says something else, takes its tooltip with it.
    if (const ChromeItem* hovered = item(hoveredId_)) {
        const auto kept = std::find_if(
            items.cbegin(), items.cend(), [this](const ChromeItem& candidate) { return candidate.id == hoveredId_; });
        if (kept == items.cend() || kept->bubbleTooltip != hovered->bubbleTooltip) {
            const ChromeItem left = *hovered;
            motions_.remove(QStringLiteral("hover:") + hoveredId_);
            hoveredId_.clear();
            hoverChanged(left, false);
        }
    } else {
        hoveredId_.clear();
    }
    items_ = std::move(items);
    outline_ = outline;
    const QSize whole(int(std::ceil(size.width())), int(std::ceil(size.height())));
    if (whole != this->size()) {
        setFixedSize(whole);
        emit contentResized(whole);
    }
}

const ChromeItem* ChromeItemSurface::item(const QString& id) const
{
    for (const ChromeItem& candidate : items_) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

std::optional<QRectF> ChromeItemSurface::itemRect(const QString& id) const
{
    if (const ChromeItem* found = item(id))
        return found->rect;
    return std::nullopt;
}

const ChromeItem* ChromeItemSurface::itemAt(const QPointF& point) const
{
    for (const ChromeItem& candidate : items_) {
        if (candidate.action && candidate.rect.contains(point))
            return &candidate;
    }
    return nullptr;
}

void ChromeItemSurface::setHoveredId(const QString& id)
{
    if (id == hoveredId_)
        return;
    const QString previous = hoveredId_;
    hoveredId_ = id;
    // A leave first, then the enter: whichever control the pointer reached shows its text.
    if (const ChromeItem* left = item(previous)) {
        if (left->hoverSpring && left->enabled)
            animate(QStringLiteral("hover:") + previous, 0, *left->hoverSpring);
        hoverChanged(*left, false);
    }
    if (const ChromeItem* entered = item(id)) {
        if (entered->hoverSpring && entered->enabled)
            animate(QStringLiteral("hover:") + id, 1, *entered->hoverSpring);
        hoverChanged(*entered, true);
    }
    update();
}

void ChromeItemSurface::hoverChanged(const ChromeItem& item, bool inside)
{
    if (item.bubbleTooltip.isEmpty())
        return;
    QuorlinTooltipController& tooltip = QuorlinTooltipController::shared();
    if (!inside || !item.enabled) {
        tooltip.orderOut();
        return;
    }
    const QRectF global(mapToGlobal(item.rect.topLeft().toPoint()), item.rect.size());
    tooltip.show(item.bubbleTooltip, ScreenCoordinates::fromQt(global), QuorlinTooltipPlacement::above, screen());
}

void ChromeItemSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintBackground(painter);
    for (const ChromeItem& control : items_) {
        if (!control.paint)
            continue;
        painter.save();
        control.paint(painter, control.rect, hoverAmount(control.id));
        painter.restore();
    }
    paintForeground(painter);
}

void ChromeItemSurface::mousePressEvent(QMouseEvent* event)
{
    pressedId_.clear();
    if (event->button() != Qt::LeftButton)
        return;
    if (const ChromeItem* pressed = itemAt(event->position()))
        pressedId_ = pressed->id;
}

void ChromeItemSurface::mouseMoveEvent(QMouseEvent* event)
{
    const ChromeItem* under = itemAt(event->position());
    setHoveredId(under ? under->id : QString());
}

void ChromeItemSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QString pressed = pressedId_;
    pressedId_.clear();
    const ChromeItem* released = itemAt(event->position());
    if (!released || released->id != pressed || !released->enabled)
        return;
    // The action may rebuild the controls: run a copy.
    const std::function<void()> action = released->action;
    action();
}

void ChromeItemSurface::leaveEvent(QEvent*)
{
    setHoveredId(QString());
}

void ChromeItemSurface::hideEvent(QHideEvent* event)
{
    // A hidden control leaves no tooltip behind.
    setHoveredId(QString());
    QWidget::hideEvent(event);
}

QWidget* openChromePopup(ChromeFunctionSurface* surface, const QRect& anchorGlobal, bool above, qreal radius,
    const QColor& fill, const QColor& stroke)
{
    auto* frame = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setAttribute(Qt::WA_ShowWithoutActivating);
    surface->setParent(frame);
    surface->background = [surface, radius, fill, stroke](QPainter& painter) {
        QPainterPath path;
        path.addRoundedRect(QRectF(surface->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.fillPath(path, fill);
        painter.strokePath(path, QPen(stroke, 1));
    };
    surface->rebuild();
    const QSize size = surface->size();
    frame->setFixedSize(size);
    // Shaped, so the corners never show black without a compositing manager.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    frame->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    const int x = anchorGlobal.center().x() - size.width() / 2;
    int y = above ? anchorGlobal.top() - size.height() - 6 : anchorGlobal.bottom() + 6;
    if (QScreen* screen = QGuiApplication::screenAt(anchorGlobal.center())) {
        const QRect visible = screen->availableGeometry();
        if (y + size.height() > visible.bottom())
            y = anchorGlobal.top() - size.height() - 6;
        if (y < visible.top())
            y = anchorGlobal.bottom() + 6;
        frame->move(
            std::clamp(x, visible.left() + 8, std::max(visible.left() + 8, visible.right() - size.width() - 8)), y);
    } else {
        frame->move(x, y);
    }
    frame->show();
    return frame;
}
