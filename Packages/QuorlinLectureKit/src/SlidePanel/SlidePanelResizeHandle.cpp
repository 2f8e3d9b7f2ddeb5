#include "SlidePanel/SlidePanelResizeHandle.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Design/LectureChromeColors.h>
#include <QuorlinCore/Design/SymbolIcon.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SlidePanelResizeHandle::SlidePanelResizeHandle(SlidePanelResizeEdges edges, bool showsGrip,
    std::function<void()> onBegin, std::function<void(QSizeF)> onUpdate, std::function<void()> onEnd,
    UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , edges_(edges)
    , showsGrip_(showsGrip)
    , onBegin_(std::move(onBegin))
    , onUpdate_(std::move(onUpdate))
    , onEnd_(std::move(onEnd))
    , defaults_(defaults)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

bool SlidePanelResizeHandle::usesLightTheme() const
{
    return defaults_.value(QStringLiteral("lectureChromeTheme")).toString() == QStringLiteral("light");
}

void SlidePanelResizeHandle::paintEvent(QPaintEvent*)
{
    if (!showsGrip_)
        return;
    const LectureChromeColors colors
        = LectureChromeColors::resolve(usesLightTheme() ? LectureChromeTheme::light : LectureChromeTheme::dark);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int symbolSize = SymbolIcon::sizeForFontSize(9);
    const QRectF grip(QPointF(rect().center()) - QPointF(symbolSize / 2.0 + 4, symbolSize / 2.0 + 4),
        QSizeF(symbolSize + 8, symbolSize + 8));
    QPainterPath path;
    path.addRoundedRect(grip, 6, 6);
    painter.fillPath(path, isActive() ? colors.controlHover : colors.control);
    SymbolIcon::paint(painter, QStringLiteral("arrow.up.left.and.arrow.down.right"), grip.adjusted(4, 4, -4, -4),
        isActive() ? colors.secondary : colors.tertiary);
}

void SlidePanelResizeHandle::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    isHovering_ = true;
    update();
}

void SlidePanelResizeHandle::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    isHovering_ = false;
    update();
}

void SlidePanelResizeHandle::changed(const QPointF& globalPosition)
{
    if (!isDragging_) {
        isDragging_ = true;
        update();
        if (onBegin_)
            onBegin_();
    }
    if (onUpdate_) {
        const QPointF translation = globalPosition - pressPosition_;
        onUpdate_(QSizeF(translation.x(), translation.y()));
    }
}

void SlidePanelResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The translation is measured on the screen, so a panel that resizes under the pointer does
    // not feed back into it.
    pressed_ = true;
    pressPosition_ = event->globalPosition();
    changed(pressPosition_);
    event->accept();
}

void SlidePanelResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_)
        changed(event->globalPosition());
    event->accept();
}

void SlidePanelResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    if (onEnd_)
        onEnd_();
    isDragging_ = false;
    update();
    event->accept();
}
