#include "Overlay/HaloWindow.h"

#include "Overlay/OverlaySettingsProviding.h"
#include "Overlay/OverlayView.h"
#include "Windows/ClickThroughWindow.h"
#include "Windows/ToolWindowMark.h"
#include "Windows/WindowLevel.h"

#include <QuorlinPlatform/Input/PointerFollower.h>
#include <QuorlinPlatform/Windows/WindowFrameService.h>

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Far off every display (X coordinates are 16-bit).
constexpr QPoint parkingPlace(-30000, -30000);
} // namespace

HaloWindow::HaloWindow(OverlaySettingsProviding* settings)
    : QWidget(nullptr, clickThroughWindowFlags)
    , m_settings(settings)
{
    Q_ASSERT(settings);
    setWindowTitle(QStringLiteral("Quorlin Halo"));
    // With the overlay it stands in for.
    makeClickThrough(this, WindowLevel::fullDisplayLive, true);
    // Left out of the loupe's picture, which shows every other window of ours; a lesson tool.
    ToolWindowMark::mark(this, ToolWindowMark::Kind::halo);
    setGeometry(QRect(parkingPlace, QSize(1, 1)));
    m_moveTimer.setSingleShot(true);
    m_moveTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_moveTimer, &QTimer::timeout, this, [this] {
        if (!m_parked && isVisible())
            applyPlace();
    });
}

HaloWindow::~HaloWindow()
{
    stopFollowing();
}

void HaloWindow::setFollower(PointerFollower* follower)
{
    if (follower == m_follower)
        return;
    // The new one takes over at the next place.
    if (const std::optional<QPoint> held = stopFollowing(); held && !m_parked && isVisible()) {
        const QPoint onDisplay = *held - m_request.displayOrigin;
        m_request.cursor = QPointF(onDisplay.x() + 0.5, m_request.viewSize.height() - onDisplay.y() - 0.5);
    }
    m_follower = follower;
}

void HaloWindow::startFollowing(const QRect& reach)
{
    if (!m_follower || !windowHandle() || !isVisible())
        return;
    // The follower works in server pixels, which are Qt's only at a scale factor of 1.
    for (const QScreen* each : QGuiApplication::screens()) {
        if (each->devicePixelRatio() != 1.0)
            return;
    }
    const QSize view = m_request.viewSize;
    const QPointF centre(m_request.cursor.x(), view.height() - m_request.cursor.y());
    const QPoint pointer = m_request.displayOrigin + QPoint(int(std::floor(centre.x())), int(std::floor(centre.y())));
    // Pointer places that keep all of the halo on its display: the picture stays as it is.
    const QRect bounds(pointer - reach.topLeft(),
        pointer + QPoint(view.width() - 1 - reach.right(), view.height() - 1 - reach.bottom()));
    const PointerFollower::FollowedWindow followed { static_cast<quint32>(winId()),
        reach.topLeft() + m_request.displayOrigin - pointer, bounds };
    if (m_follower->follow(followed))
        m_followedPointer = pointer;
}

std::optional<QPoint> HaloWindow::stopFollowing()
{
    if (!m_followedPointer)
        return std::nullopt;
    m_followedPointer.reset();
    // Where the window is now is the follower's: the next move goes out whatever it is.
    m_position.reset();
    return m_follower ? m_follower->stopFollowing() : std::nullopt;
}

void HaloWindow::setVisible(bool visible)
{
    // Qt learns of the window's mapping from the server's notices.
    if (windowHandle())
        WindowFrameService::shared().resumeNotices(windowHandle());
    QWidget::setVisible(visible);
}

void HaloWindow::hideEvent(QHideEvent* event)
{
    stopFollowing();
    m_moveTimer.stop();
    QWidget::hideEvent(event);
}

void HaloWindow::place(const QPoint& displayOrigin, const QSize& viewSize, const QPointF& cursor, bool compositing)
{
    Request request { displayOrigin, viewSize, cursor, compositing };
    if (const std::optional<QPoint> held = stopFollowing();
        held && displayOrigin == m_request.displayOrigin && viewSize == m_request.viewSize) {
        // The follower moved the window further than anything told here yet (the pointer it held
        // back comes soon): the halo stays where the pointer is, not where it was.
        const QPoint onDisplay = *held - displayOrigin;
        request.cursor = QPointF(onDisplay.x() + 0.5, viewSize.height() - onDisplay.y() - 0.5);
    }
    if (request == m_request && !m_parked && isVisible() && !m_moveTimer.isActive()) {
        // The place it shows already (the overlay asks again after a change of its own): only a
        // new look (the settings) may need showing; no move, and the frame's pace stays as it is.
        applyPlace(false);
        return;
    }
    m_request = request;
    if (m_parked || !isVisible()) {
        // Coming on: at once, in step with the overlay that stops drawing the halo.
        m_moveTimer.stop();
        m_sinceLastRequest.start();
        applyPlace();
        return;
    }
    // Moves go out at most once per display frame, like the overlay's repaints: a pointer may report
    // more often than a display shows, and each move costs the server and the compositing manager
    // a repaint of where the halo was and is. The input monitor already reports at most once a
    // frame: a place that comes a good part of a frame after the one before goes out at once, in
    // this turn of the event loop (a timer would wake us a second time each frame, and a move it
    // put off would put off the next report's move as well, frame after frame). Places that come
    // closer together (a drag on our own canvas reports every event) wait for the end of the frame
    // of the last move, the latest counting.
    const qint64 frameMs = frameInterval();
    const qint64 sinceRequest = m_sinceLastRequest.isValid() ? m_sinceLastRequest.elapsed() : frameMs;
    m_sinceLastRequest.start();
    if (m_moveTimer.isActive())
        return;
    if (sinceRequest >= frameMs - frameMs / 4) {
        applyPlace();
        return;
    }
    const qint64 sinceMove = m_sinceLastMove.isValid() ? m_sinceLastMove.elapsed() : frameMs;
    m_moveTimer.start(int(std::clamp<qint64>(frameMs - sinceMove, 0, frameMs)));
}

qint64 HaloWindow::frameInterval() const
{
    const double rate = screen() ? screen()->refreshRate() : 0;
    // Rates outside what displays show are reports of no rate at all.
    return std::llround(1000.0 / (rate >= 24 && rate <= 500 ? rate : 60.0));
}

void HaloWindow::flushMove()
{
    if (!m_moveTimer.isActive())
        return;
    m_moveTimer.stop();
    if (!m_parked)
        applyPlace();
}

void HaloWindow::applyPlace(bool moves)
{
    if (moves)
        m_sinceLastMove.start();
    const QPoint displayOrigin = m_request.displayOrigin;
    const QSize viewSize = m_request.viewSize;
    const QPointF cursor = m_request.cursor;
    const bool compositing = m_request.compositing;
    const QPointF centre(cursor.x(), viewSize.height() - cursor.y());
    // Everything the overlay may paint for the halo, cut where the overlay is cut: at its display.
    const QRect reach = OverlayView::haloBounds(*m_settings, centre, compositing);
    const QRect onDisplay = reach.intersected(QRect(QPoint(0, 0), viewSize));
    if (onDisplay.isEmpty()) {
        park();
        return;
    }
    const Look look { onDisplay.size(), centre - QPointF(onDisplay.topLeft()), m_settings->haloRadius(),
        m_settings->haloColor().rgba(), m_settings->haloOpacity(), compositing };
    const bool newPicture = !(look == m_look);
    m_look = look;
    m_placeOnDisplay = onDisplay;
    const QRect global = onDisplay.translated(displayOrigin);
    if (newPicture) {
        // Qt sizes the window's picture by what the server tells it of this change.
        WindowFrameService::shared().resumeNotices(windowHandle());
        setGeometry(global);
        // Qt may have skipped the move, its idea of the place being old: move once more below.
        m_position.reset();
        if (compositing) {
            if (!mask().isEmpty())
                clearMask();
        } else {
            setMask(shape());
        }
        update();
    }
    m_parked = false;
    if (!isVisible()) {
        show();
        m_position = pos();
    }
    moveTo(global.topLeft());
    if (reach == onDisplay)
        startFollowing(reach);
}

void HaloWindow::moveTo(const QPoint& topLeft)
{
    // Qt's idea of the place may be old (quiet moves): the window's true place is ours.
    if (m_position == topLeft && isVisible())
        return;
    m_position = topLeft;
    if (isVisible() && windowHandle())
        WindowFrameService::shared().moveUnheard(windowHandle(), topLeft);
    else
        move(topLeft);
}

void HaloWindow::park()
{
    stopFollowing();
    m_parked = true;
    m_moveTimer.stop();
    moveTo(parkingPlace);
}

QRegion HaloWindow::shape() const
{
    if (m_look.compositing)
        return {};
    return OverlayView::haloRingShape(*m_settings, m_look.centre);
}

QImage HaloWindow::picture() const
{
    QImage image(m_look.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPicture(painter);
    return image;
}

void HaloWindow::paintPicture(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A view of the window's own size: the halo lands at the same place within its pixels.
    const QSizeF size(m_look.size);
    OverlayView::paintHalo(
        painter, *m_settings, size, QPointF(m_look.centre.x(), size.height() - m_look.centre.y()), m_look.compositing);
}

void HaloWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintPicture(painter);
}
