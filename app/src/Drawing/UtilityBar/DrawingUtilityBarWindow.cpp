#include "Drawing/UtilityBar/DrawingUtilityBarWindow.h"

#include "Settings/AppSettings.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/DrawingChrome/DrawingUtilityBarClickCycle.h>
#include <QuorlinCore/DrawingChrome/DrawingUtilityBarInteractionState.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

DrawingUtilityBarWindow::DrawingUtilityBarWindow(AppSettings& settings, DrawingUtilityBarView::Actions actions)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , settings_(settings)
    , interaction_(new DrawingUtilityBarInteractionState(this))
    , clickCycle_(new DrawingUtilityBarClickCycle(interaction_, this))
    , view_(nullptr)
{
    setWindowTitle(QStringLiteral("Quorlin Control Bar"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (CompositingStatus::shared().isCompositingManagerRunning())
        setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    WindowStacker::shared().setLevel(this, WindowLevel::drawingUtilityBar);
    WindowStacker::shared().setOnAllWorkspaces(this, true);

    view_ = new DrawingUtilityBarView(settings_, *interaction_, std::move(actions), this);
    view_->installEventFilter(this);
    resize(currentBarSize());
    updateMask();
    connect(view_, &ChromeItemSurface::rebuilt, this, [this] { updateMask(); });
    connect(&settings_, &AppSettings::isRecordingChanged, this,
        [this](bool recording) { resizeForState(recording, settings_.lectureToolsMinimized()); });
    connect(&settings_, &AppSettings::lectureToolsMinimizedChanged, this,
        [this](bool minimized) { resizeForState(settings_.isRecording(), minimized); });

    moveSave_.setSingleShot(true);
    moveSave_.setInterval(200);
    connect(&moveSave_, &QTimer::timeout, this, [this] { saveOrigin(savedForm(geometry())); });
}

DrawingUtilityBarWindow::~DrawingUtilityBarWindow() = default;

QSize DrawingUtilityBarWindow::currentBarSize() const
{
    return QSize(
        DrawingUtilityBarView::utilityBarWidth(settings_.lectureToolsMinimized(), settings_.isRecording()), barHeight);
}

QRect DrawingUtilityBarWindow::placement(
    const QRect& visible, const QSize& size, const std::optional<QPointF>& savedYUp, const QList<QRectF>& keepClear)
{
    const int w = size.width();
    const int h = size.height();
    if (savedYUp) {
        // Saved: the left edge at the reference width with the same right edge, and the bottom
        // edge, both global y up.
        const QPointF bottomLeftQt
            = ScreenCoordinates::toQt(QPointF(savedYUp->x() + referenceWidth - w, savedYUp->y()));
        const qreal x0 = bottomLeftQt.x();
        const qreal y0 = bottomLeftQt.y() - h;
        if (QRectF(visible).contains(QPointF(x0 + w / 2.0, y0 + h / 2.0))) {
            const qreal x = std::min(std::max(x0, visible.left() + 8.0),
                std::max(visible.left() + 8.0, visible.left() + visible.width() - w - 8.0));
            const qreal y = std::min(std::max(y0, visible.top() + 8.0),
                std::max(visible.top() + 8.0, visible.top() + visible.height() - h - 8.0));
            return QRect(int(std::lround(x)), int(std::lround(y)), w, h);
        }
    }
    QRect frame(visible.left() + visible.width() - w - 18, visible.top() + 12, w, h);
    // Step below whatever it would cover, as long as it stays on the visible frame.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRectF& clear : keepClear) {
            const QRect below = frame.translated(0, int(std::ceil(clear.bottom())) + 8 - frame.top());
            if (QRectF(frame).intersects(clear) && below.bottom() <= visible.bottom()) {
                frame = below;
                moved = true;
            }
        }
    }
    return frame;
}

void DrawingUtilityBarWindow::position(QScreen* screen, const QList<QRectF>& keepClear)
{
    if (!screen)
        return;
    setGeometry(placement(screen->availableGeometry(), currentBarSize(), loadSavedOrigin(), keepClear));
    updateMask();
}

void DrawingUtilityBarWindow::resizeForState(bool recording, bool minimized)
{
    const QSize target(DrawingUtilityBarView::utilityBarWidth(minimized, recording), barHeight);
    if (size() == target)
        return;
    // Keep the top-right corner.
    const QRect current = geometry();
    int x = current.left() + current.width() - target.width();
    int y = current.top();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect visible = screen->availableGeometry();
        x = std::min(std::max(x, visible.left() + 8),
            std::max(visible.left() + 8, visible.left() + visible.width() - target.width() - 8));
        y = std::min(std::max(y, visible.top() + 8),
            std::max(visible.top() + 8, visible.top() + visible.height() - target.height() - 8));
    }
    setGeometry(QRect(QPoint(x, y), target));
    updateMask();
}

std::optional<QPointF> DrawingUtilityBarWindow::loadSavedOrigin()
{
    const QVariant stored = UserDefaults::standard().value(savedOriginKey);
    if (stored.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList values = stored.toList();
    if (values.size() != 2)
        return std::nullopt;
    QList<double> numbers;
    for (const QVariant& value : values) {
        const int type = value.typeId();
        if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong
            && type != QMetaType::UInt && type != QMetaType::ULongLong)
            return std::nullopt;
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        numbers.append(number);
    }
    return QPointF(numbers[0], numbers[1]);
}

void DrawingUtilityBarWindow::saveOrigin(const QPointF& yUpOrigin)
{
    UserDefaults::standard().setValue(savedOriginKey, QVariantList { yUpOrigin.x(), yUpOrigin.y() });
}

QPointF DrawingUtilityBarWindow::savedForm(const QRect& frame)
{
    const QPointF bottomRightYUp
        = ScreenCoordinates::fromQt(QPointF(frame.left() + frame.width(), frame.top() + frame.height()));
    return QPointF(bottomRightYUp.x() - referenceWidth, bottomRightYUp.y());
}

void DrawingUtilityBarWindow::updateMask()
{
    view_->move((width() - view_->width()) / 2, (height() - view_->height()) / 2);
    QPainterPath shape = view_->outline().translated(view_->pos());
    QRegion region(shape.toFillPolygon().toPolygon());
    setMask(region.isEmpty() ? QRegion(rect()) : region);
}

void DrawingUtilityBarWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    moveSave_.start();
}

bool DrawingUtilityBarWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view_)
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        clickCycle_->mouseDown(mouse->globalPosition());
        pressGlobal_ = mouse->globalPosition();
        dragStartWindowPosition_ = pos();
        dragging_ = false;
        return false;
    }
    if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && pressGlobal_) {
        clickCycle_->mouseDragged(mouse->globalPosition());
        if (clickCycle_->isDragged()) {
            if (!dragging_)
                view_->cancelPress();
            dragging_ = true;
            move(dragStartWindowPosition_ + (mouse->globalPosition() - *pressGlobal_).toPoint());
            return true;
        }
        return false;
    }
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        clickCycle_->mouseUpBegan();
        if (dragging_)
            view_->cancelPress();
        view_->removeEventFilter(this);
        QCoreApplication::sendEvent(view_, event);
        view_->installEventFilter(this);
        clickCycle_->mouseUpEnded();
        pressGlobal_.reset();
        dragging_ = false;
        return true;
    }
    return false;
}
