#include "Magnifier/ZoomWindow.h"

#include "Magnifier/ScreenCaptureManager.h"
#include "Magnifier/ZoomView.h"

#include <QTimer>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>
#include <QuorlinPlatform/Windows/WindowFrameService.h>
#include <QuorlinPlatform/Windows/WindowSurface.h>

#include <QuorlinCore/Magnifier/ZoomSettingsProviding.h>
#include <QuorlinCore/Overlay/OverlaySettingsProviding.h>
#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Windows/ClickThroughWindow.h>
#include <QuorlinCore/Windows/ToolWindowMark.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <cmath>
#include <utility>

namespace {

// How far the halo's pixels reach beyond its radius (OverlayView::haloBounds, rounded out).
constexpr qreal haloReachBeyondRadius = 4;

} // namespace

#include <QCloseEvent>
#include <QCursor>
#include <QMetaObject>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWindow>

ZoomWindow::ZoomWindow(QScreen* screen, ZoomSettingsProviding* settings, std::unique_ptr<DisplayFrameSource> source)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , zoomView_(new ZoomView(settings, this))
    , targetScreen_(screen)
    , lastKnownGeometry_(screen ? screen->geometry() : QRect())
    , captureManager_(new ScreenCaptureManager(screen, std::move(source), this))
    , mouseLocation_([] { return pointerLocation(QCursor::pos()); })
{
    setWindowTitle(QStringLiteral("Quorlin Magnifier"));
    // Stacked with our other windows: a dialog or the preferences come up above the loupe. Opaque:
    // its picture holds the desktop beneath around the circle (ZoomView::drawOpaqueWindowPicture),
    // so that a compositing manager copies it at each move instead of blending it, and without
    // one it needs no shape that follows it.
    makeClickThrough(this, WindowLevel::fullDisplayLive, false);
    setAttribute(Qt::WA_NoSystemBackground);
    zoomView_->setPaintsOpaque(true);
    // Left out of the loupe's picture, which shows every other window of ours; a lesson tool.
    ToolWindowMark::mark(this, ToolWindowMark::Kind::magnifier);
    if (screen)
        setScreen(screen);
    // Small until the loupe shows; the view keeps the display's size and only its part under the
    // window is drawn.
    placeOnDisplay(QRect(0, 0, 1, 1));
    applyMask();
    connect(&CompositingStatus::changes(), &CompositingStatusChanges::changed, this, [this] {
        if (!isActive_)
            return;
        compositing_ = CompositingStatus::shared().isCompositingManagerRunning();
        applyMask();
    });
    registerNativeWindow();

    // The window takes the loupe's place in the same turn as each repaint of the view.
    connect(zoomView_, &ZoomView::aboutToRefresh, this,
        [this] { placeOnDisplay(windowPlaceFor(zoomView_->layout()), presentsOwnPictures()); });
    // Whatever changed what the view shows (a first frame after the box, an error, the pointer),
    // the loupe looks again whether it carries the halo, before its picture goes out.
    connect(zoomView_, &ZoomView::refreshed, this, [this] {
        if (!applyHaloCarriage())
            presentPicture();
    });

    firstFrameWait_ = new QTimer(this);
    firstFrameWait_->setSingleShot(true);
    firstFrameWait_->setInterval(250);
    connect(firstFrameWait_, &QTimer::timeout, this, &ZoomWindow::showAfterFirstFrame);
    captureManager_->onFrame = [this](const QImage& image, const QRect& area) {
        if (!isActive_ || !isCaptureRunning_)
            return;
        zoomView_->setFrame(image, area, ScreenCaptureManager::preferredCaptureSize(lastKnownGeometry_.size()));
        // A frame that comes with a move of the pointer is drawn by the refresh of that move.
        if (updatingCursor_) {
            frameCameWithCursor_ = true;
            return;
        }
        if (zoomView_->cursorOnScreen())
            refreshView();
        showAfterFirstFrame();
    };
    captureManager_->onError = [this](const QString& message) {
        if (!isActive_)
            return;
        isCaptureRunning_ = false;
        zoomView_->setErrorMessage(message);
        refreshView();
    };
}

ZoomWindow::~ZoomWindow()
{
    prepareForClose();
    if (registeredWindowId_)
        DisplayFrameSource::unregisterOwnWindow(registeredWindowId_);
}

quint32 ZoomWindow::displayID() const
{
    return DisplayIdentity::displayID(targetScreen_);
}

QPointF ZoomWindow::pointerLocation(const QPoint& qtPixel)
{
    return ScreenCoordinates::fromQt(QPointF(qtPixel) + QPointF(0.5, 0.5));
}

void ZoomWindow::setMouseLocationSource(std::function<QPointF()> source)
{
    mouseLocation_ = std::move(source);
}

QRectF ZoomWindow::targetFrame() const
{
    const QRect geometry = targetScreen_ ? targetScreen_->geometry() : lastKnownGeometry_;
    return ScreenCoordinates::fromQt(QRectF(geometry));
}

void ZoomWindow::registerNativeWindow()
{
    const auto id = quint32(winId());
    if (id == registeredWindowId_)
        return;
    if (registeredWindowId_)
        DisplayFrameSource::unregisterOwnWindow(registeredWindowId_);
    registeredWindowId_ = id;
    DisplayFrameSource::registerOwnWindow(id);

    // A new native window: a surface of its own, whose pictures hold nothing drawn yet.
    surface_ = WindowSurface::create(windowHandle());
    if (surface_ && surface_->isAvailable()) {
        // Every put is the whole window's picture with the latest state, put as soon as it is
        // drawn: the picture put last is drawn into again at once. A word from the server that a
        // picture came back would wake Qt's reader thread and the GUI thread once more a frame.
        surface_->setDrawsWhileServerReads(true);
        surface_->onBufferFree = [this] {
            if (std::exchange(presentWaits_, false))
                presentPicture();
        };
        windowHandle()->installEventFilter(this);
    }
    // Qt neither paints nor flushes a window whose updates are off, exposed or not.
    setUpdatesEnabled(!presentsOwnPictures());
    if (updatesEnabled())
        placeView();
}

bool ZoomWindow::presentsOwnPictures() const
{
    return surface_ && surface_->isAvailable();
}

bool ZoomWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The server shows the window's pixels anew (mapped, or uncovered): after Qt has handled it.
    if (event->type() == QEvent::Expose && watched == windowHandle() && presentsOwnPictures())
        QMetaObject::invokeMethod(this, &ZoomWindow::presentPicture, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ZoomWindow::presentPicture()
{
    if (!surface_)
        return;
    if (!surface_->isAvailable()) {
        sendPendingMove();
        // The surface gave up (no shared memory to be had): Qt paints from now on.
        if (!updatesEnabled()) {
            placeView();
            setUpdatesEnabled(true);
            zoomView_->update();
        }
        return;
    }
    if (!isVisible() || !windowHandle())
        return;
    const qreal ratio = windowHandle()->devicePixelRatio() > 0 ? windowHandle()->devicePixelRatio() : 1.0;
    QImage* picture = surface_->beginFrame(QSizeF(placeOnDisplay_.size()), ratio);
    if (!picture) {
        // Both pictures are still on their way: the one that comes back brings the latest state,
        // and the window keeps its place with its picture until then.
        presentWaits_ = surface_->isAvailable();
        if (!presentWaits_)
            presentPicture();
        return;
    }
    presentWaits_ = false;
    // Every pixel of the window, the desktop beneath around the loupe included.
    zoomView_->drawOpaqueWindowPicture(*picture, placeOnDisplay_.topLeft());
    // The move goes out with the picture, in the same flush.
    if (std::exchange(movePending_, false) && windowHandle()) {
        WindowFrameService::shared().moveUnheardWithNextFlush(
            windowHandle(), placeOnDisplay_.topLeft() + lastKnownGeometry_.topLeft());
    }
    surface_->present(picture->rect(), QPoint(0, 0));
}

void ZoomWindow::sendPendingMove()
{
    if (std::exchange(movePending_, false) && windowHandle())
        WindowFrameService::shared().moveUnheard(
            windowHandle(), placeOnDisplay_.topLeft() + lastKnownGeometry_.topLeft());
}

bool ZoomWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WinIdChange && registeredWindowId_)
        registerNativeWindow();
    return QWidget::event(event);
}

void ZoomWindow::applyMask()
{
    // The window is opaque and shows the desktop beneath around the loupe: no shape follows the
    // loupe, with a compositing manager or without. Only the boxes (in the middle of the display,
    // over black) are cut to their rounded outline, and an empty window (a pixel's) to a pixel
    // beside it, so that it shows nothing (an empty mask would mean no mask at all).
    // With a compositing manager the view refreshes at most once a display frame (a move of the
    // pointer and a new picture of the stream make one), the window moving with it; without one
    // the window follows at once.
    zoomView_->setRepaintsPaced(compositing_);
    zoomView_->setTracksPaintedRegion(false);
    // The kind alone at each move of the loupe: the whole layout only for a box's outline.
    QRegion wanted;
    switch (zoomView_->layoutKind()) {
    case ZoomLoupeLayout::Kind::loupe:
        break;
    case ZoomLoupeLayout::Kind::nothing:
        wanted = QRegion(-1, -1, 1, 1);
        break;
    case ZoomLoupeLayout::Kind::loadingBox:
    case ZoomLoupeLayout::Kind::errorBox: {
        QPainterPath outline;
        outline.addRoundedRect(zoomView_->layout().box.adjusted(-2, -2, 2, 2), 17, 17);
        wanted = QRegion(outline.toFillPolygon().toPolygon()).translated(-placeOnDisplay_.topLeft())
            & QRect(QPoint(0, 0), placeOnDisplay_.size());
        if (wanted.isEmpty())
            wanted = QRegion(-1, -1, 1, 1);
        break;
    }
    }
    if (wanted.isEmpty()) {
        if (!mask().isEmpty())
            clearMask();
    } else if (wanted != mask()) {
        setMask(wanted);
    }
}

QRect ZoomWindow::windowPlaceFor(const ZoomLoupeLayout& layout) const
{
    const QRect display(QPoint(0, 0), lastKnownGeometry_.size());
    QRect wanted;
    switch (layout.kind) {
    case ZoomLoupeLayout::Kind::nothing:
        // Nothing to show: a pixel's window in the display's corner, showing nothing.
        return QRect(0, 0, 1, 1);
    case ZoomLoupeLayout::Kind::loadingBox:
    case ZoomLoupeLayout::Kind::errorBox:
        wanted = layout.paintedBounds().toAlignedRect().adjusted(-1, -1, 1, 1);
        break;
    case ZoomLoupeLayout::Kind::loupe: {
        // One size for every place of the loupe (its painted bounds, rounded out, vary by a pixel
        // with the pointer's place within its pixel), so that a move never resizes the window.
        const QRectF bounds = layout.paintedBounds();
        const int side = int(std::ceil(std::max(bounds.width(), bounds.height()))) + 4;
        const QPointF centre = layout.loupeRect.center();
        wanted = QRect(int(std::floor(centre.x())) - side / 2, int(std::floor(centre.y())) - side / 2, side, side);
        break;
    }
    }
    // Cut at the display's edges, as the loupe is.
    wanted &= display;
    return wanted.isEmpty() ? placeOnDisplay_ : wanted;
}

void ZoomWindow::placeView()
{
    // The view keeps the display's size and coordinates: the window shows the part under it.
    const QRect wanted(-placeOnDisplay_.topLeft(), lastKnownGeometry_.size());
    if (zoomView_->geometry() != wanted)
        zoomView_->setGeometry(wanted);
}

void ZoomWindow::placeOnDisplay(const QRect& place, bool withNextPicture)
{
    if (place == placeOnDisplay_ && zoomView_->size() == lastKnownGeometry_.size())
        return;
    const bool resized = place.size() != placeOnDisplay_.size();
    placeOnDisplay_ = place;
    const QRect global = place.translated(lastKnownGeometry_.topLeft());
    movePending_ = false;
    // A move of the window that presents its own pictures leaves the view where it was: the
    // pictures are drawn for placeOnDisplay_ (presentPicture), and moving a child widget costs
    // Qt's geometry bookkeeping at every frame. Everything else places it first.
    if (resized || !isVisible() || !windowHandle() || !withNextPicture)
        placeView();
    if (resized || !isVisible() || !windowHandle()) {
        // Qt sizes the window's picture by what the server tells it of this change.
        if (windowHandle())
            WindowFrameService::shared().resumeNotices(windowHandle());
        setGeometry(global);
        // Qt may have skipped the move, its idea of the place being old (unheard moves).
        if (isVisible() && windowHandle())
            WindowFrameService::shared().moveQuietly(windowHandle(), global.topLeft());
    } else if (withNextPicture) {
        // Sent by presentPicture() with the picture drawn for the new place.
        movePending_ = true;
    } else {
        // One request, and the server tells none of our threads of it: the loupe follows the
        // pointer every frame, and Qt has nothing to learn from its own moves.
        WindowFrameService::shared().moveUnheard(windowHandle(), global.topLeft());
    }
    applyMask();
}

void ZoomWindow::setActive(bool active)
{
    if (hasPreparedForClose_)
        return;
    if (!active) {
        if (!isActive_)
            return;
        isActive_ = false;
        syncCaptureState(false);
        awaitsFirstFrame_ = false;
        firstFrameWait_->stop();
        refreshHaloCarriage();
        hide();
        zoomView_->clearFrame();
        zoomView_->setErrorMessage(std::nullopt);
        zoomView_->refresh();
        return;
    }
    if (!isActive_) {
        isActive_ = true;
        compositing_ = CompositingStatus::shared().isCompositingManagerRunning();
        if (targetScreen_)
            lastKnownGeometry_ = targetScreen_->geometry();
        // The view takes the display's size again (a display may have changed since).
        placeOnDisplay_ = QRect();
        placeOnDisplay(QRect(0, 0, 1, 1));
        applyMask();
        zoomView_->setErrorMessage(std::nullopt);
        // The loupe maps once the stream has looked at the screen without it (a display without a
        // wallpaper pixmap is learnt then); a stream that never answers still shows the loupe,
        // with its message, soon.
        awaitsFirstFrame_ = true;
        firstFrameWait_->start();
    }
    updateCursor(mouseLocation_ ? mouseLocation_() : QPointF());
}

void ZoomWindow::showAfterFirstFrame()
{
    if (!awaitsFirstFrame_ || !isActive_)
        return;
    awaitsFirstFrame_ = false;
    firstFrameWait_->stop();
    show();
    // Qt's idea of the place may be old (quiet moves): the window's true place is ours.
    if (windowHandle())
        WindowFrameService::shared().moveQuietly(
            windowHandle(), placeOnDisplay_.topLeft() + lastKnownGeometry_.topLeft());
    // The pointer overlays of its level stay above the loupe, as does every higher window.
    WindowStacker::shared().orderBackWithinLevel(this);
    refreshHaloCarriage();
}

void ZoomWindow::updateCursor(const QPointF& globalPoint)
{
    if (!isActive_)
        return;
    const QRectF frame = targetFrame();
    const QPointF local = globalPoint - frame.topLeft(); // y-up: the frame's origin is its lower-left corner
    const bool onScreen = globalPoint.x() >= frame.left() && globalPoint.x() < frame.right()
        && globalPoint.y() >= frame.top() && globalPoint.y() < frame.bottom();
    const bool changed = globalPoint != zoomView_->cursorGlobal() || local != zoomView_->cursorLocal()
        || onScreen != zoomView_->cursorOnScreen();
    zoomView_->setCursorGlobal(globalPoint);
    zoomView_->setCursorLocal(local);
    zoomView_->setCursorOnScreen(onScreen);
    frameCameWithCursor_ = false;
    if (onScreen) {
        // The stream may hand over its latest frame as its rectangle moves.
        updatingCursor_ = true;
        captureManager_->setRegionOfInterest(lensArea());
        updatingCursor_ = false;
    }
    syncCaptureState(onScreen);
    const bool frameCame = std::exchange(frameCameWithCursor_, false);
    refreshHaloCarriage();
    if (changed || frameCame)
        refreshView();
    if (frameCame)
        showAfterFirstFrame();
}

void ZoomWindow::refreshView()
{
    // The window goes where the loupe now is right before the view repaints, so that both reach
    // the server in the same turn (aboutToRefresh); the view repaints the old and new places, of
    // which only what lies under the window is drawn.
    zoomView_->requestRefresh();
}

QRect ZoomWindow::lensArea() const
{
    // The frame pixels the window covers around the pointer: the lens's source in the middle and
    // the desktop the window shows around the circle (as windowPlaceFor places the window).
    const QSizeF viewSize = zoomView_->size();
    const QSize frameSize = ScreenCaptureManager::preferredCaptureSize(lastKnownGeometry_.size());
    ZoomSettingsProviding* settings = zoomView_->settings();
    if (viewSize.isEmpty() || frameSize.isEmpty() || !settings || !(settings->zoomFactor() > 0))
        return {};
    const qreal scale = frameSize.width() / viewSize.width();
    const qreal side = std::ceil((2 * settings->zoomRadius() + 16) * scale) + 2;
    const QPointF cursor = ScreenCoordinates::toQt(zoomView_->cursorLocal(), viewSize.height());
    const QPointF centre(cursor.x() * scale, cursor.y() * frameSize.height() / viewSize.height());
    // Rounded to whole pixels and to a fixed size, so that the stream keeps its size.
    const int whole = int(side);
    return QRect(
        QPoint(int(std::floor(centre.x())) - whole / 2, int(std::floor(centre.y())) - whole / 2), QSize(whole, whole));
}

void ZoomWindow::clearCursor()
{
    if (!isActive_)
        return;
    zoomView_->setCursorOnScreen(false);
    syncCaptureState(false);
    refreshHaloCarriage();
    refreshView();
}

void ZoomWindow::syncCaptureState(bool shouldRun)
{
    if (shouldRun == isCaptureRunning_)
        return;
    isCaptureRunning_ = shouldRun;
    if (!shouldRun)
        zoomView_->clearFrame();
    zoomView_->setErrorMessage(std::nullopt);
    // One queued call per change of the wanted state; the manager's own flags keep starts and
    // stops from stacking.
    QMetaObject::invokeMethod(
        captureManager_,
        [manager = captureManager_, shouldRun] {
            if (shouldRun)
                manager->start();
            else
                manager->stop();
        },
        Qt::QueuedConnection);
}

bool ZoomWindow::mayShow() const
{
    return isActive_ && !awaitsFirstFrame_ && !hasPreparedForClose_;
}

void ZoomWindow::setVisible(bool visible)
{
    // The loupe is on the screen only while the magnifier uses it: whoever shows our windows
    // again (a recording putting the lesson tools in front, windows brought back after a capture
    // or a menu) never brings back one the magnifier left, which would stand on its display as a
    // black square.
    if (visible && !mayShow())
        return;
    if (windowHandle())
        WindowFrameService::shared().resumeNotices(windowHandle());
    QWidget::setVisible(visible);
    // Shown or hidden by anyone: the halo is carried only while the loupe shows.
    refreshHaloCarriage();
}

void ZoomWindow::prepareForRecordingInclusion()
{
    if (hasPreparedForClose_)
        return;
    zoomView_->setCursorOnScreen(false);
    zoomView_->clearFrame();
    zoomView_->setErrorMessage(std::nullopt);
    refreshHaloCarriage();
    zoomView_->refresh();
    // A loupe the magnifier does not use stays off the screen (the recording keeps the loupe by its
    // kind whenever it shows); one that waits for its first picture shows with it (setVisible).
    if (!isActive_)
        return;
    WindowStacker::shared().orderFront(this);
    // Nothing else asks while the pointer rests: a loupe left blank would stay out of the
    // recording's start until the teacher moved the mouse.
    updateCursor(mouseLocation_ ? mouseLocation_() : QPointF());
}

void ZoomWindow::prepareForClose()
{
    if (hasPreparedForClose_)
        return;
    hasPreparedForClose_ = true;
    isActive_ = false;
    isCaptureRunning_ = false;
    refreshHaloCarriage();
    zoomView_->clearFrame();
    zoomView_->setErrorMessage(std::nullopt);
    captureManager_->invalidate();
}

void ZoomWindow::closeEvent(QCloseEvent* event)
{
    prepareForClose();
    event->accept();
}

void ZoomWindow::setHaloPartner(OverlayWindow* overlay)
{
    if (overlay == haloPartner_)
        return;
    if (haloPartner_) {
        disconnect(haloPartner_, &OverlayWindow::haloWantedChanged, this, nullptr);
        if (carriesHalo_)
            haloPartner_->setHaloCarriedBy(this, false);
    }
    carriesHalo_ = false;
    zoomView_->setCarriedHalo(nullptr);
    haloPartner_ = overlay;
    // The overlay may come to show the halo after the loupe came up (ordered in again, the pointer
    // reaching its display, the halo switched on): the loupe takes it over then, not at the
    // pointer's next move.
    if (overlay)
        connect(overlay, &OverlayWindow::haloWantedChanged, this, &ZoomWindow::refreshHaloCarriage);
    refreshHaloCarriage();
}

OverlayWindow* ZoomWindow::haloPartner() const
{
    return haloPartner_;
}

void ZoomWindow::refreshHaloCarriage()
{
    applyHaloCarriage();
}

bool ZoomWindow::wantsToCarryHalo() const
{
    OverlayWindow* partner = haloPartner_;
    const OverlayView* overlay = partner ? partner->overlayView() : nullptr;
    const OverlaySettingsProviding* settings = overlay ? overlay->settings() : nullptr;
    // Only while the loupe shows around the pointer, the overlay would show the halo there, and
    // the halo lies within the loupe's window: both lie around the pointer, the halo's pixels
    // within its radius and a few more, the window's within the loupe's radius and its rim.
    ZoomSettingsProviding* zoomSettings = zoomView_->settings();
    return settings && zoomSettings && partner->wouldShowHalo() && isActive_ && !hasPreparedForClose_ && isVisible()
        && zoomView_->layoutKind() == ZoomLoupeLayout::Kind::loupe
        && settings->haloRadius() + haloReachBeyondRadius <= zoomSettings->zoomRadius();
}

bool ZoomWindow::applyHaloCarriage()
{
    // The refresh below runs this again from within; the state it looks at is the same.
    if (applyingHaloCarriage_)
        return false;
    const QScopedValueRollback guard(applyingHaloCarriage_, true);
    OverlayWindow* partner = haloPartner_;
    if (wantsToCarryHalo()) {
        zoomView_->setCarriedHalo(partner->overlayView()->settings());
        const bool shown = carriesHalo_ && zoomView_->carriedHaloDrawnAsSet();
        // The loupe shows the halo (or its new look) before the overlay lets it go.
        if (!shown)
            zoomView_->refreshNow();
        if (!std::exchange(carriesHalo_, true))
            partner->setHaloCarriedBy(this, true);
        return !shown;
    }
    if (!std::exchange(carriesHalo_, false))
        return false;
    // The overlay shows the halo again before the loupe stops.
    if (partner)
        partner->setHaloCarriedBy(this, false);
    zoomView_->setCarriedHalo(nullptr);
    if (!isVisible() || hasPreparedForClose_)
        return false;
    zoomView_->refreshNow();
    return true;
}
