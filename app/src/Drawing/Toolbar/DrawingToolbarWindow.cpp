#include "Drawing/Toolbar/DrawingToolbarWindow.h"

#include "Drawing/Toolbar/DrawingToolbarContentView.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/DrawingChrome/DrawingToolbarChromeState.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/ViewKit/FloatingPanelDragActionGate.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

DrawingToolbarWindow::DrawingToolbarWindow(AppSettings& settings)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , settings_(settings)
    , chromeState_(new DrawingToolbarChromeState(DrawingToolbarChromePresentation::expanded, this))
    , content_(nullptr)
    , gate_(new FloatingPanelDragActionGate(clickDragThreshold, this))
{
    setWindowTitle(QStringLiteral("Quorlin Drawing Tools"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // See-through corners with a compositing manager; without one the shape mask alone keeps the
    // clear parts off the screen.
    if (CompositingStatus::shared().isCompositingManagerRunning())
        setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    WindowStacker::shared().setLevel(this, WindowLevel::drawingToolPalette);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
    resize(expandedSize);

    content_ = new DrawingToolbarContentView(settings_, *chromeState_, this);
    content_->installEventFilter(this);
    connect(content_, &ChromeItemSurface::contentResized, this, [this] { applyShape(); });
    connect(content_, &ChromeItemSurface::rebuilt, this, [this] { updateMask(); });
    // The shape change is applied one turn later, with the newest value only.
    connect(chromeState_, &DrawingToolbarChromeState::presentationChanged, this,
        [this](DrawingToolbarChromePresentation value) {
            QTimer::singleShot(0, this, [this, value] { presentationChanged(value); });
        });
    connect(&settings_, &AppSettings::objectWillChange, this,
        [this] { QTimer::singleShot(0, this, [this] { updateMask(); }); });

    connect(&DrawingCanvasNotifications::shared(), &DrawingCanvasNotifications::slideNavFrameChanged, this,
        [this](QObject* object) {
            auto* other = qobject_cast<QWidget*>(object);
            if (other && other->isWindow() && other != this)
                slideNavFrameChanged(QRectF(other->frameGeometry()));
        });
    moveSave_.setSingleShot(true);
    moveSave_.setInterval(200);
    connect(&moveSave_, &QTimer::timeout, this, [this] {
        // Stored the way the saved positions always were: global, y up, the bottom-left corner.
        saveOrigin(ScreenCoordinates::fromQt(QPointF(geometry().left(), geometry().bottom() + 1)));
    });
    connect(
        &settings_, &AppSettings::drawingToolbarIdleTransparencyEnabledChanged, this, [this] { updateIdleOpacity(); });
    applyShape();
}

DrawingToolbarWindow::~DrawingToolbarWindow() = default;

void DrawingToolbarWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    idleSpellOver_ = false;
    updateIdleOpacity();
    idleDelay_.start(idleDelaySeconds, [this] {
        idleSpellOver_ = true;
        updateIdleOpacity();
    });
}

void DrawingToolbarWindow::hideEvent(QHideEvent* event)
{
    idleDelay_.cancel();
    idleSpellOver_ = false;
    pointerInside_ = false;
    updateIdleOpacity();
    QWidget::hideEvent(event);
}

void DrawingToolbarWindow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setPointerInside(true);
}

void DrawingToolbarWindow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setPointerInside(false);
}

void DrawingToolbarWindow::setPointerInside(bool inside)
{
    pointerInside_ = inside;
    updateIdleOpacity();
}

void DrawingToolbarWindow::updateIdleOpacity()
{
    const bool faded = idleSpellOver_ && !pointerInside_ && settings_.drawingToolbarIdleTransparencyEnabled();
    if (faded == idleFaded_)
        return;
    idleFaded_ = faded;
    // The window manager's opacity: a compositing manager shows it, without one it is ignored.
    setWindowOpacity(faded ? idleOpacity : 1.0);
}

QSizeF DrawingToolbarWindow::sizeFor(DrawingToolbarChromePresentation presentation) const
{
    return presentation == DrawingToolbarChromePresentation::compact ? QSizeF(compactSize) : QSizeF(expandedSize);
}

QRectF DrawingToolbarWindow::usableVisibleRect(const QRectF& visible, const QSizeF& size, const QList<QRectF>& avoiding)
{
    QRectF usable = visible.adjusted(edgeMargin, 0, -edgeMargin, 0);
    for (const QRectF& frame : avoiding) {
        if (!frame.intersects(visible))
            continue;
        if (frame.left() <= visible.left() + avoidanceReach) {
            const qreal left = std::min(visible.right(), std::max(usable.left(), frame.right() + avoidanceGap));
            usable.setLeft(left);
            usable.setWidth(std::max(0.0, visible.right() - left - edgeMargin));
        } else if (frame.right() >= visible.right() - avoidanceReach) {
            const qreal right = std::max(visible.left(), std::min(usable.right(), frame.left() - avoidanceGap));
            usable.setWidth(std::max(0.0, right - usable.left()));
        }
    }
    if (usable.width() >= size.width() + 16 && usable.height() >= size.height() + 16)
        return usable;
    return visible;
}

QPointF DrawingToolbarWindow::slotCenter(const QRectF& area, LectureToolbarPosition slot)
{
    // The expanded palette's top edge rests 64 points below the area's top, or its bottom edge 24
    // points above the area's bottom.
    if (slot == LectureToolbarPosition::top)
        return QPointF(area.center().x(), area.top() + 64 + 75);
    return QPointF(area.center().x(), area.bottom() - 24 - 75);
}

QRectF DrawingToolbarWindow::frame(const QSizeF& size, const QPointF& center, const QRectF& area)
{
    qreal x = center.x() - size.width() / 2;
    x = std::max(x, area.left() + edgeMargin);
    x = std::min(x, std::max(area.left() + edgeMargin, area.right() - size.width() - edgeMargin));
    qreal y = center.y() - size.height() / 2;
    y = std::max(y, area.top() + edgeMargin);
    // Too small an area: 8 points from its bottom edge.
    y = std::min(y, area.bottom() - size.height() - edgeMargin);
    return QRectF(QPointF(x, y), size);
}

QRectF DrawingToolbarWindow::hotSpot(const QSizeF& size)
{
    return QRectF(0.67 * size.width() - 28, 0.24 * size.height() - 28, 56, 56);
}

bool DrawingToolbarWindow::isCompactFrame(const QSizeF& frame, DrawingToolbarChromePresentation presentation)
{
    if (std::abs(frame.width() - compactSize.width()) <= 4 && std::abs(frame.height() - compactSize.height()) <= 4)
        return true;
    if (frame.width() > 208 || frame.height() > 84)
        return false;
    return presentation == DrawingToolbarChromePresentation::compact;
}

bool DrawingToolbarWindow::isCompactPresentation() const
{
    return isCompactFrame(QSizeF(size()), chromeState_->presentation());
}

QRectF DrawingToolbarWindow::areaFor(QScreen* screen, DrawingToolbarChromePresentation presentation) const
{
    const QRectF visible = screen->availableGeometry();
    if (presentation == DrawingToolbarChromePresentation::compact)
        return usableVisibleRect(visible, QSizeF(compactSize), avoidanceFrames_);
    return visible.adjusted(edgeMargin, 0, -edgeMargin, 0);
}

QPointF DrawingToolbarWindow::currentCenter(const QRectF& area, DrawingToolbarChromePresentation) const
{
    const QRectF current = geometry();
    if (hasResolvedInitialFrame_ && current.width() > 0 && current.height() > 0 && area.contains(current.center()))
        return current.center();
    return slotCenter(area, lastSlot_);
}

void DrawingToolbarWindow::position(QScreen* screen, LectureToolbarPosition slot, const QList<QRectF>& avoiding)
{
    if (!screen)
        return;
    const bool continues = lastScreen_ && DisplayIdentity::displayID(lastScreen_) == DisplayIdentity::displayID(screen)
        && slot == lastSlot_ && isVisible();
    if (!continues)
        hasResolvedInitialFrame_ = false;
    lastScreen_ = screen;
    lastSlot_ = slot;
    avoidanceFrames_ = avoiding;
    const DrawingToolbarChromePresentation presentation = chromeState_->presentation();
    const QRectF area = areaFor(screen, presentation);
    applyFrame(frame(sizeFor(presentation), currentCenter(area, presentation), area));
    hasResolvedInitialFrame_ = true;
}

void DrawingToolbarWindow::positionCompact(const QPointF& point, QScreen* screen)
{
    if (!screen)
        return;
    lastScreen_ = screen;
    avoidanceFrames_.clear();
    const QRectF area = usableVisibleRect(screen->availableGeometry(), QSizeF(compactSize), avoidanceFrames_);
    const QRectF placed = frame(QSizeF(compactSize), point, area);
    if (chromeState_->presentation() != DrawingToolbarChromePresentation::compact)
        chromeState_->setPresentation(DrawingToolbarChromePresentation::compact);
    applyFrame(placed);
    hasResolvedInitialFrame_ = true;
}

void DrawingToolbarWindow::positionAt(
    const QPointF& point, QScreen* screen, DrawingToolbarChromePresentation target, const QList<QRectF>& avoiding)
{
    if (!screen)
        return;
    lastScreen_ = screen;
    avoidanceFrames_ = avoiding;
    const QSizeF size = sizeFor(target);
    const QRectF placed = frame(size, point, usableVisibleRect(screen->availableGeometry(), size, avoiding));
    if (chromeState_->presentation() != target)
        chromeState_->setPresentation(target);
    applyFrame(placed);
    hasResolvedInitialFrame_ = true;
}

void DrawingToolbarWindow::presentationChanged(DrawingToolbarChromePresentation value)
{
    // A newer change won: only the newest shape is applied.
    if (chromeState_->presentation() != value || !lastScreen_)
        return;
    const QRectF area = areaFor(lastScreen_, value);
    applyFrame(frame(sizeFor(value), currentCenter(area, value), area));
    hasResolvedInitialFrame_ = true;
}

void DrawingToolbarWindow::slideNavFrameChanged(const QRectF& avoided)
{
    avoidanceFrames_ = { avoided };
    if (!QRectF(geometry()).intersects(avoided))
        return;
    hasResolvedInitialFrame_ = false;
    if (!lastScreen_)
        return;
    const DrawingToolbarChromePresentation presentation = chromeState_->presentation();
    const QRectF area = areaFor(lastScreen_, presentation);
    applyFrame(frame(sizeFor(presentation), currentCenter(area, presentation), area));
    hasResolvedInitialFrame_ = true;
}

void DrawingToolbarWindow::applyFrame(const QRectF& placed)
{
    const QRect whole(QPoint(int(std::lround(placed.left())), int(std::lround(placed.top()))),
        QSize(int(std::lround(placed.width())), int(std::lround(placed.height()))));
    setGeometry(whole);
    applyShape();
}

void DrawingToolbarWindow::applyShape()
{
    if (!content_)
        return;
    // The content keeps its own size, centred in the window.
    const QSize inner = content_->size();
    content_->move((width() - inner.width()) / 2, (height() - inner.height()) / 2);
    updateMask();
}

void DrawingToolbarWindow::updateMask()
{
    if (!content_)
        return;
    // Only the painted shapes take clicks and cover the screen; without a compositing manager
    // this also keeps the clear parts of the window from showing black.
    QPainterPath shape = content_->outline().translated(content_->pos());
    QRegion region(shape.toFillPolygon().toPolygon());
    if (region.isEmpty())
        region = QRegion(content_->geometry());
    setMask(region);
}

void DrawingToolbarWindow::saveOrigin(const QPointF& yUpOrigin)
{
    UserDefaults::standard().setValue(savedOriginKey, QVariantList { yUpOrigin.x(), yUpOrigin.y() });
}

void DrawingToolbarWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A burst of moves writes once, 0.2 s after the last.
    moveSave_.start();
}

bool DrawingToolbarWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != content_)
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool wasDragging = gate_->didDragBeyondClickThreshold();
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
        dragStartWindowPosition_ = pos();
    if (gate_->shouldSuppress(event)) {
        // The release that ends a drag of the palette never reaches its buttons.
        hotSpotPress_.reset();
        content_->cancelPress();
        return true;
    }
    if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && gate_->didDragBeyondClickThreshold()) {
        if (!wasDragging)
            content_->cancelPress();
        const QPointF start = gate_->mouseDownScreenLocation().value_or(mouse->globalPosition());
        move(dragStartWindowPosition_ + (mouse->globalPosition() - start).toPoint());
        return true;
    }
    const bool expanded = chromeState_->presentation() == DrawingToolbarChromePresentation::expanded;
    const QPointF local = mapFromGlobal(mouse->globalPosition());
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        // The hot spot lies over dock buttons: a press on one of them is the button's.
        if (expanded && hotSpot(QSizeF(size())).contains(local)
            && !content_->hasControlAt(local - QPointF(content_->pos()))) {
            hotSpotPress_ = local;
            return true;
        }
    }
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && hotSpotPress_) {
        const QPointF press = *hotSpotPress_;
        hotSpotPress_.reset();
        if (expanded && hotSpot(QSizeF(size())).contains(local)
            && std::hypot(local.x() - press.x(), local.y() - press.y()) <= 4)
            settings_.advanceLectureTheme(0);
        return true;
    }
    return false;
}
