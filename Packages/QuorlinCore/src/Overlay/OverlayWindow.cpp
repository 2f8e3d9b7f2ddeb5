#include "Overlay/OverlayWindow.h"

#include "Geometry/ScreenCoordinates.h"
#include "Logging/QuorlinLog.h"
#include "Overlay/HaloWindow.h"
#include "Overlay/OverlayView.h"
#include "Screens/DisplayIdentity.h"
#include "Windows/ClickThroughWindow.h"
#include "Windows/ToolWindowMark.h"
#include "Windows/WindowLevel.h"
#include "Windows/WindowStacker.h"

#include <QuorlinPlatform/Display/CompositingStatus.h>
#include <QuorlinPlatform/Windows/WindowSurface.h>

#include <QScopedValueRollback>
#include <QScreen>
#include <QWindow>

#include <atomic>
#include <utility>

namespace {
std::atomic<bool> loggedMissingCompositor { false };
// GUI thread only, like the windows themselves.
int screenPictureHolds = 0;
QList<OverlayWindow*>& liveOverlays()
{
    static QList<OverlayWindow*> overlays;
    return overlays;
}
} // namespace

OverlayWindow::OverlayWindow(QScreen* screen, OverlaySettingsProviding* settings, ScreenPicture screenPicture)
    : QWidget(nullptr, clickThroughWindowFlags)
    , m_overlayView(new OverlayView(settings, this))
    , m_targetScreen(screen)
    , m_screenPicture(std::move(screenPicture))
    , m_haloWindow(std::make_unique<HaloWindow>(settings))
{
    Q_ASSERT(screen);
    // Above everything but the recording border, on every workspace.
    makeClickThrough(this, WindowLevel::fullDisplayLive, true);
    // Left out of the loupe's picture, which shows every other window of ours; a lesson tool.
    ToolWindowMark::mark(this, ToolWindowMark::Kind::pointerOverlay);

    setScreen(screen);
    setGeometry(screen->geometry());
    m_overlayView->setGeometry(rect());
    m_targetFrame = ScreenCoordinates::fromQt(QRectF(screen->geometry()));
    liveOverlays().append(this);
    m_pictureTimer.setSingleShot(true);
    m_pictureTimer.setInterval(screenPictureDelayMs);
    connect(&m_pictureTimer, &QTimer::timeout, this, &OverlayWindow::takeScreenPicture);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleUnmapDelayMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &OverlayWindow::leaveScreenIfIdle);
    connect(m_overlayView, &OverlayView::redrawRequested, this, [this] {
        applyMask();
        refreshScreenPresence();
        refreshHaloWindow();
    });
    connect(
        &CompositingStatus::changes(), &CompositingStatusChanges::changed, this, &OverlayWindow::refreshCompositing);
    // Qt neither paints nor flushes a window whose updates are off, exposed or not: its backing
    // store would show an old picture over the view's own.
    m_overlayView->onPresentingChanged = [this](bool ownPictures) { setUpdatesEnabled(!ownPictures); };
    refreshCompositing();
}

OverlayWindow::~OverlayWindow()
{
    m_overlayView->onPresentingChanged = nullptr;
    disconnect(m_overlayView, nullptr, this, nullptr);
    liveOverlays().removeOne(this);
}

std::shared_ptr<void> OverlayWindow::holdForScreenPicture()
{
    ++screenPictureHolds;
    applyEveryMask();
    return std::shared_ptr<void>(&screenPictureHolds, [](void*) {
        --screenPictureHolds;
        applyEveryMask();
    });
}

void OverlayWindow::applyEveryMask()
{
    for (OverlayWindow* window : liveOverlays()) {
        window->applyMask();
        window->refreshHaloWindow();
    }
}

quint32 OverlayWindow::displayID() const
{
    return DisplayIdentity::displayID(m_targetScreen);
}

bool OverlayWindow::containsGlobalPoint(const QPointF& p) const
{
    return p.x() >= m_targetFrame.left() && p.x() < m_targetFrame.right() && p.y() >= m_targetFrame.top()
        && p.y() < m_targetFrame.bottom();
}

void OverlayWindow::updateCursor(const QPointF& globalPoint)
{
    m_overlayView->updateCursor(globalPoint - m_targetFrame.topLeft(), containsGlobalPoint(globalPoint));
    refreshHaloWindow();
}

void OverlayWindow::clearCursor()
{
    m_overlayView->updateCursor(QPointF(0, 0), false);
    refreshHaloWindow();
}

void OverlayWindow::clearVisuals()
{
    m_pictureTimer.stop();
    m_pictureHold.reset();
    m_overlayView->clearVisuals();
}

void OverlayWindow::showClick(const QPointF& globalPoint, bool isLeft)
{
    if (containsGlobalPoint(globalPoint))
        m_overlayView->addClick(globalPoint - m_targetFrame.topLeft(), isLeft);
}

void OverlayWindow::setSpotlightActive(bool active)
{
    if (!active && m_pictureTimer.isActive()) {
        m_pictureTimer.stop();
        m_pictureHold.reset();
    }
    if (m_overlayView->spotlightActive() == active || (active && m_pictureTimer.isActive()))
        return;
    if (active && !m_overlayView->compositing() && m_targetScreen) {
        // Without compositing the spotlight dims a picture of the screen. One without our windows
        // is all it needs; where none can be had, first the ring goes, so that the picture shows
        // what lies under it.
        if (m_screenPicture) {
            if (const QPixmap picture = m_screenPicture(m_targetScreen); !picture.isNull()) {
                showSpotlightOver(picture);
                return;
            }
        }
        m_pictureHold = holdForScreenPicture();
        m_pictureTimer.start();
        return;
    }
    m_overlayView->setUnderlay({}, false);
    m_overlayView->setSpotlightActive(active);
    m_overlayView->requestRedraw();
}

void OverlayWindow::takeScreenPicture()
{
    if (!m_pictureHold)
        return;
    m_pictureTimer.stop();
    showSpotlightOver(m_targetScreen ? m_targetScreen->grabWindow(0) : QPixmap());
    m_pictureHold.reset();
}

void OverlayWindow::retakeScreenPicture()
{
    if (m_overlayView->compositing() || !m_overlayView->spotlightActive() || m_pictureTimer.isActive()
        || !m_targetScreen || !m_screenPicture)
        return;
    if (const QPixmap picture = m_screenPicture(m_targetScreen); !picture.isNull())
        showSpotlightOver(picture);
}

void OverlayWindow::showSpotlightOver(const QPixmap& picture)
{
    m_overlayView->setUnderlay(picture, false);
    m_overlayView->setSpotlightActive(true);
    m_overlayView->requestRedraw();
}

void OverlayWindow::displayKeyPress(const HotkeyKeyPress& press)
{
    m_overlayView->displayKeyPress(press);
}

void OverlayWindow::needsRedraw()
{
    m_overlayView->requestRedraw();
}

void OverlayWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_overlayView->setGeometry(rect());
}

void OverlayWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWindow* window = windowHandle()) {
        window->removeEventFilter(this);
        window->installEventFilter(this);
        // A new native window: a surface of its own.
        if (const WId id = window->winId(); id != m_surfaceWindowId) {
            m_surfaceWindowId = id;
            m_overlayView->presentThrough(WindowSurface::create(window));
        }
    }
    refreshCompositing();
    refreshHaloWindow();
}

void OverlayWindow::setVisible(bool visible)
{
    m_orderedIn = visible;
    m_idleTimer.stop();
    if (!visible) {
        m_awaitingExpose = false;
        QWidget::setVisible(false);
        m_haloWindow->hide();
        m_overlayView->setHaloShownElsewhere(false);
        noteHaloWanted();
        return;
    }
    // On the screen at once; off it again later when there is nothing to draw.
    QWidget::setVisible(true);
    refreshScreenPresence();
    noteHaloWanted();
}

bool OverlayWindow::wouldShowHalo() const
{
    return m_orderedIn && m_overlayView->showsHalo();
}

void OverlayWindow::noteHaloWanted()
{
    const bool wanted = wouldShowHalo();
    if (std::exchange(m_haloWanted, wanted) != wanted)
        emit haloWantedChanged();
}

void OverlayWindow::refreshScreenPresence()
{
    if (!m_orderedIn)
        return;
    if (!m_overlayView->drawsSomething()) {
        if (isVisible() && !m_idleTimer.isActive())
            m_idleTimer.start();
        return;
    }
    m_idleTimer.stop();
    if (isVisible())
        return;
    QWidget::setVisible(true);
    m_awaitingExpose = windowHandle() && !windowHandle()->isExposed();
    // Back in its place among our windows.
    WindowStacker::shared().orderFront(this);
}

void OverlayWindow::leaveScreenIfIdle()
{
    m_idleTimer.stop();
    if (m_orderedIn && isVisible() && !m_overlayView->drawsSomething()) {
        m_awaitingExpose = false;
        QWidget::setVisible(false);
    }
}

bool OverlayWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The server shows the window's pixels anew while Qt paints nothing of it (its updates are
    // off): they are put in again, after Qt has handled the exposure.
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_overlayView->presentsOwnPictures()
        && windowHandle()->isExposed()) {
        QMetaObject::invokeMethod(
            m_overlayView, [view = m_overlayView] { view->repaintPart(view->rect()); }, Qt::QueuedConnection);
    }
    // Once the window shows its own drawing again, the halo's own window may leave the screen.
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_awaitingExpose) {
        m_awaitingExpose = false;
        // After the window has painted for this exposure.
        QMetaObject::invokeMethod(this, &OverlayWindow::refreshHaloWindow, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayWindow::refreshHaloWindow()
{
    if (m_refreshingHalo)
        return;
    {
        const QScopedValueRollback guard(m_refreshingHalo, true);
        placeHalo();
    }
    // A carrier that answers takes the halo over (or gives it back) through setHaloCarriedBy,
    // which places the halo again: outside the guard.
    noteHaloWanted();
}

void OverlayWindow::placeHalo()
{
    if (haloCarriedElsewhere() && m_orderedIn) {
        m_overlayView->setHaloShownElsewhere(true);
        if (!m_haloWindow->isParked())
            m_haloWindow->park();
        refreshScreenPresence();
        return;
    }
    const bool compositing = m_overlayView->compositing();
    // Without compositing nothing of ours may show while someone takes a picture of the screen.
    const bool alone = m_orderedIn && m_targetScreen && m_overlayView->showsOnlyTheHalo()
        && (compositing || screenPictureHolds == 0);
    if (alone) {
        // The small window shows the halo before this one stops drawing it.
        m_haloWindow->place(
            m_targetScreen->geometry().topLeft(), m_overlayView->size(), m_overlayView->cursorPosition(), compositing);
        m_overlayView->setHaloShownElsewhere(true);
        return;
    }
    if (m_overlayView->setHaloShownElsewhere(false)) {
        // This window draws the halo again before the small one leaves the screen.
        applyMask();
        m_overlayView->repaint(m_overlayView->paintedBounds());
    }
    // Until this window is on the screen again (it may come back just now), the halo stays; but
    // while a picture of the screen is held for, nothing of ours may show in it, so it goes now.
    // Under a compositing manager, a halo gone before this window shows would still be shown in
    // its place for a moment, and a picture of the screen taken then would hold a halo that is no
    // window's: this window comes back first.
    if (compositing)
        refreshScreenPresence();
    if (m_haloWindow->isVisible() && (!m_awaitingExpose || screenPictureHolds > 0))
        m_haloWindow->park();
    refreshScreenPresence();
}

void OverlayWindow::setHaloCarriedBy(const QObject* carrier, bool carried)
{
    if (m_haloCarriers.contains(carrier) == carried)
        return;
    const bool before = haloCarriedElsewhere();
    if (carried)
        m_haloCarriers.append(carrier);
    else
        m_haloCarriers.removeAll(carrier);
    if (haloCarriedElsewhere() != before)
        refreshHaloWindow();
}

void OverlayWindow::forgetMissingCompositorNotice()
{
    loggedMissingCompositor = false;
}

void OverlayWindow::refreshCompositing()
{
    const bool compositing = CompositingStatus::shared().isCompositingManagerRunning();
    if (!compositing && !loggedMissingCompositor.exchange(true))
        quorlinLog(QStringLiteral("Quorlin: no compositing manager; the pointer overlay shows its effects through a "
                                  "shape mask (the halo as a ring, the spotlight over a picture of the screen)"));
    const bool changed = compositing != m_overlayView->compositing();
    const bool spotlightOn = m_overlayView->spotlightActive() || m_pictureTimer.isActive();
    m_overlayView->setCompositing(compositing);
    if (changed && spotlightOn) {
        // The spotlight takes the form the display allows now: without a compositing manager it
        // dims a picture of the screen (taken as when it comes on), with one the screen itself.
        quorlinLog(QStringLiteral("Quorlin: spotlight follows the compositing manager compositing=%1")
                       .arg(compositing ? QStringLiteral("yes") : QStringLiteral("no")));
        m_pictureTimer.stop();
        m_pictureHold.reset();
        m_overlayView->setUnderlay({}, false);
        m_overlayView->setSpotlightActive(false);
        setSpotlightActive(true);
    }
    applyMask();
}

void OverlayWindow::applyMask()
{
    if (m_overlayView->compositing()) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    // Without compositing only the drawn parts may show; an empty mask would show everything, so
    // nothing is shown through a region outside the window.
    const QRegion region = screenPictureHolds > 0 ? QRegion() : m_overlayView->contentRegion();
    const QRegion next = region.isEmpty() ? QRegion(-2, -2, 1, 1) : region;
    if (next == mask())
        return;
    // Qt paints a window only within its shape, and keeps what lay outside it as it was: pixels
    // the shape takes in again would show that old picture (the last spotlight's dimming) unless
    // they are painted once more.
    const QRegion taken = next - mask();
    setMask(next);
    if (!taken.isEmpty())
        m_overlayView->repaintPart(taken);
}
