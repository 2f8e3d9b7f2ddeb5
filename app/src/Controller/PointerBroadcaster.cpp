#include "Controller/PointerBroadcaster.h"

#include "Controller/PerDisplayWindowSet.h"
#include "Controller/PointerOverlaySuppression.h"
#include "Drawing/DrawingWindow.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Overlay/HaloWindow.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Time/MediaClock.h>
#include <QuorlinLectureKit/Slides/NormalizedSlideSpace.h>
#include <QuorlinPlatform/Windows/WindowFrameService.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {
// Media time is a double: keep a click exactly 0.05 s later on the dropped side.
constexpr double timeTolerance = 1e-9;

bool frameContains(const QRectF& frame, const QPointF& p)
{
    return p.x() >= frame.left() && p.x() < frame.right() && p.y() >= frame.top() && p.y() < frame.bottom();
}
} // namespace

PointerBroadcaster::PointerBroadcaster(
    AppSettings& settings, PerDisplayWindowSet& windows, PointerOverlaySuppression& suppression, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , windows_(windows)
    , suppression_(suppression)
{
    setPointerLocationSource({});
    setClock({});
    stillPointerTimer_.setTimerType(Qt::CoarseTimer);
    stillPointerTimer_.setInterval(stillPointerPollMs);
    connect(&stillPointerTimer_, &QTimer::timeout, this, &PointerBroadcaster::stillPointerTick);
    for (auto changed : { &AppSettings::cursorHaloEnabledChanged, &AppSettings::laserPointerEnabledChanged })
        connect(&settings_, changed, this, &PointerBroadcaster::updateStillPointerPolling);
    connect(&settings_, &AppSettings::modeChanged, this, &PointerBroadcaster::updateStillPointerPolling);
    connect(&settings_, &AppSettings::presentationPointerEffectChanged, this,
        &PointerBroadcaster::updateStillPointerPolling);
    // The audience display leaving its standby screen (the output starting) or going back to it
    // changes where a resting pointer shows: it shows there now, not at its next move. Queued, so
    // that the displays have taken the new state before the pointer's targets are worked out.
    connect(
        &settings_, &AppSettings::lecturePresentationActiveChanged, this,
        [this] { broadcastOverlayCursor(currentPointerLocation()); }, Qt::QueuedConnection);
}

PointerBroadcaster::~PointerBroadcaster()
{
    removeMonitors();
}

void PointerBroadcaster::setPointerLocationSource(std::function<QPointF()> source)
{
    // Read from the server each time: a warped pointer (a program moving it) reaches the raw
    // input stream without its new place, so the stream's points cannot stand in for it.
    readsServerPointer_ = !source;
    pointerLocation_ = source ? std::move(source) : [] { return ZoomWindow::pointerLocation(QCursor::pos()); };
}

QPointF PointerBroadcaster::movedPointerLocation(const QPointF& reported) const
{
    // The input stream read the pointer from the server after the move: the same place a read of
    // our own would give, without a second round trip on every move. The point is the pixel's, as
    // the cursor gives it; the overlay works with the pixel's centre.
    if (!readsServerPointer_)
        return currentPointerLocation();
    return ZoomWindow::pointerLocation(ScreenCoordinates::toQt(reported).toPoint());
}

QPointF PointerBroadcaster::currentPointerLocation() const
{
    return pointerLocation_();
}

void PointerBroadcaster::setClock(std::function<double()> clock)
{
    clock_ = clock ? std::move(clock) : std::function<double()>(&MediaClock::now);
}

bool PointerBroadcaster::isPresentationSpotlightActive() const
{
    return settings_.mode() == OverlayMode::presentation
        && settings_.presentationPointerEffect() == PresentationPointerEffect::spotlight;
}

bool PointerBroadcaster::isSpotlightOn() const
{
    return settings_.mode() == OverlayMode::spotlight || isPresentationSpotlightActive();
}

bool PointerBroadcaster::isPresentationZoomActive() const
{
    return settings_.mode() == OverlayMode::presentation
        && settings_.presentationPointerEffect() == PresentationPointerEffect::zoom;
}

PointerBroadcaster::PointerTargets PointerBroadcaster::pointerTargets(const QPointF& globalPoint) const
{
    PointerTargets targets;
    quint32 under = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (frameContains(ScreenCoordinates::fromQt(QRectF(screen->geometry())), globalPoint)) {
            under = DisplayIdentity::displayID(screen);
            targets.insert(under, globalPoint);
            break;
        }
    }
    if (under == 0 || settings_.mode() != OverlayMode::presentation || !presenterScreen || !controlScreen)
        return targets;
    QScreen* presenter = presenterScreen();
    QScreen* control = controlScreen();
    if (!presenter || !control)
        return targets;
    const quint32 presenterID = DisplayIdentity::displayID(presenter);
    const quint32 controlID = DisplayIdentity::displayID(control);
    if (presenterID == controlID)
        return targets;
    QScreen* source = under == controlID ? control : under == presenterID ? presenter : nullptr;
    QScreen* target = source == control ? presenter : control;
    if (!source || (showsStandby && (showsStandby(source) || showsStandby(target))))
        return targets;
    // The same slide point on the other display: through view points of each screen (y-down),
    // each against the rectangle its slide is laid out in. A point beside the slide (the
    // presenter's tools around the slide card) has no match on the other display.
    const QPointF local = ScreenCoordinates::toQt(globalPoint) - QPointF(source->geometry().topLeft());
    const std::optional<QRectF> sourceBounds = slideBounds ? slideBounds(source) : std::nullopt;
    const std::optional<QRectF> targetBounds = slideBounds ? slideBounds(target) : std::nullopt;
    const NormalizedSlideSpace space(&settings_);
    if (sourceBounds && !space.contentRect(source, sourceBounds).contains(local))
        return targets;
    const QPointF projected = space.project(local, source, sourceBounds, target, targetBounds);
    targets.insert(DisplayIdentity::displayID(target),
        ScreenCoordinates::fromQt(projected + QPointF(target->geometry().topLeft())));
    return targets;
}

QHash<quint32, QPointF> PointerBroadcaster::semanticPointerTargets(const QPointF& globalPoint) const
{
    const PointerTargets targets = pointerTargets(globalPoint);
    QHash<quint32, QPointF> all;
    for (int i = 0; i < targets.count; ++i)
        all.insert(targets.entries[i].first, targets.entries[i].second);
    return all;
}

void PointerBroadcaster::PointerTargets::insert(quint32 displayID, const QPointF& point)
{
    for (int i = 0; i < count; ++i) {
        if (entries[i].first == displayID) {
            entries[i].second = point;
            return;
        }
    }
    if (count < int(entries.size()))
        entries[count++] = { displayID, point };
}

const QPointF* PointerBroadcaster::PointerTargets::find(quint32 displayID) const
{
    for (int i = 0; i < count; ++i) {
        if (entries[i].first == displayID)
            return &entries[i].second;
    }
    return nullptr;
}

bool PointerBroadcaster::liveToolWanted() const
{
    return settings_.cursorHaloEnabled() || settings_.laserPointerEnabled() || isSpotlightOn();
}

bool PointerBroadcaster::liveToolShows() const
{
    return !suppression_.isSuppressed() && !windows_.overlayWindows().isEmpty() && liveToolWanted();
}

void PointerBroadcaster::updateStillPointerPolling()
{
    // Follows whenever the settings ask for a live tool, also while a capture holds the overlays
    // back or the windows are being rebuilt: nothing else would look again when that ends, and a
    // pointer then moved only by another program (a warp) would leave the halo behind. What is read
    // meanwhile is dropped where it is broadcast.
    const bool follows = zoomFollowsPointer_ || liveToolWanted();
    // One reader: the input monitor when there is one, else our timer.
    if (hotkeys_) {
        stillPointerTimer_.stop();
        if (follows != followsStillPointer_ || follows != hotkeys_->followsStillPointer())
            hotkeys_->setFollowsStillPointer(follows);
    } else if (!follows) {
        stillPointerTimer_.stop();
    } else if (!stillPointerTimer_.isActive()) {
        stillPointerTimer_.start();
    }
    followsStillPointer_ = follows;
    // The spotlight and the magnifier make a new picture at each move: the pointer is read once a
    // frame while it moves (HotkeyManager::setReadsMovesEachFrame).
    if (hotkeys_)
        hotkeys_->setReadsMovesEachFrame(zoomFollowsPointer_ || isSpotlightOn());
    updateHaloFollowing();
}

void PointerBroadcaster::updateHaloFollowing()
{
    PointerFollower* follower = hotkeys_ ? hotkeys_->pointerFollower() : nullptr;
    const bool haloAlone = follower && settings_.mode() == OverlayMode::none && settings_.cursorHaloEnabled()
        && !settings_.laserPointerEnabled() && !zoomFollowsPointer_ && !suppression_.isSuppressed();
    // A canvas that carries the halo draws it where it gets the pointer.
    for (OverlayWindow* window : windows_.overlayWindows())
        window->haloWindow()->setFollower(haloAlone && !window->haloCarriedElsewhere() ? follower : nullptr);
}

void PointerBroadcaster::stillPointerTick()
{
    updateStillPointerPolling();
    if (!followsStillPointer_)
        return;
    const QPointF now = currentPointerLocation();
    const WindowFrameService::MoveBatch batch;
    MoveTargets targets;
    if (liveToolShows() && !(lastOverlayPoint_ && *lastOverlayPoint_ == now))
        broadcastOverlayCursor(now, targets);
    if (zoomFollowsPointer_)
        broadcastZoomCursor(now, targets);
}

void PointerBroadcaster::broadcastOverlayCursor(const QPointF& globalPoint)
{
    MoveTargets targets;
    broadcastOverlayCursor(globalPoint, targets);
}

void PointerBroadcaster::broadcastOverlayCursor(const QPointF& globalPoint, MoveTargets& moveTargets)
{
    if (suppression_.isSuppressed())
        return;
    const bool spotlightOn = isSpotlightOn();
    if (!settings_.cursorHaloEnabled() && !settings_.laserPointerEnabled() && !spotlightOn) {
        // A canvas that carried the halo lets it go.
        refreshCarriedHalos();
        return;
    }
    lastOverlayPoint_ = globalPoint;
    // Overlays may have come since the last look.
    if (!followsStillPointer_)
        updateStillPointerPolling();
    // A move arrived: our next still-pointer read waits a whole interval from now.
    if (stillPointerTimer_.isActive())
        stillPointerTimer_.start();
    if (!moveTargets)
        moveTargets = pointerTargets(globalPoint);
    for (OverlayWindow* window : windows_.overlayWindows()) {
        const QPointF* target = moveTargets->find(window->displayID());
        const bool isTarget = target != nullptr;
        window->setSpotlightActive(spotlightOn && isTarget);
        if (isTarget)
            window->updateCursor(*target);
        else
            window->clearCursor();
    }
    refreshCarriedHalos();
    updateHaloFollowing();
}

void PointerBroadcaster::refreshCarriedHalos()
{
    for (DrawingWindow* window : windows_.drawingWindows())
        window->refreshHaloCarriage();
    for (ZoomWindow* window : windows_.zoomWindows())
        window->refreshHaloCarriage();
}

void PointerBroadcaster::broadcastZoomCursor(const QPointF& globalPoint)
{
    MoveTargets targets;
    broadcastZoomCursor(globalPoint, targets);
}

void PointerBroadcaster::broadcastZoomCursor(const QPointF& globalPoint, MoveTargets& moveTargets)
{
    if (suppression_.isSuppressed())
        return;
    if (settings_.mode() != OverlayMode::zoom && !isPresentationZoomActive())
        return;
    if (!moveTargets)
        moveTargets = pointerTargets(globalPoint);
    for (ZoomWindow* window : windows_.zoomWindows()) {
        const QPointF* target = moveTargets->find(window->displayID());
        const bool isTarget = target != nullptr;
        // Switching on reads the pointer afresh; an active window takes the target below.
        if (window->isActive() != isTarget)
            window->setActive(isTarget);
        if (isTarget)
            window->updateCursor(*target);
        else
            window->clearCursor();
    }
}

void PointerBroadcaster::broadcastClick(bool isLeft, const QPointF& globalPoint)
{
    const double now = clock_();
    if (lastClickTime_ && now - *lastClickTime_ <= clickDebounce + timeTolerance)
        return;
    lastClickTime_ = now;
    const PointerTargets targets = pointerTargets(globalPoint);
    if (!suppression_.isSuppressed()) {
        for (OverlayWindow* window : windows_.overlayWindows()) {
            if (const QPointF* target = targets.find(window->displayID()))
                window->showClick(*target, isLeft);
        }
    }
    if (logClickIfRecording) {
        const QPointF* recorded = targets.find(settings_.recordingDisplayID());
        logClickIfRecording(isLeft, recorded ? *recorded : globalPoint);
    }
}

void PointerBroadcaster::setupGlobalMouseMonitors(HotkeyManager& hotkeys)
{
    removeMonitors();
    hotkeys_ = &hotkeys;
    monitors_ << connect(&hotkeys, &HotkeyManager::mouseMove, this, [this](const QPointF& reported) {
        const QPointF location = movedPointerLocation(reported);
        // The halo's move and the loupe's move and picture reach the server together.
        const WindowFrameService::MoveBatch batch;
        MoveTargets targets;
        broadcastOverlayCursor(location, targets);
        broadcastZoomCursor(location, targets);
    });
    monitors_ << connect(&hotkeys, &HotkeyManager::mouseClick, this,
        [this](bool isLeft, const QPointF&) { broadcastClick(isLeft, currentPointerLocation()); });
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        watchingOwnDrags_ = true;
    }
    updateStillPointerPolling();
}

bool PointerBroadcaster::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseMove && type != QEvent::MouseButtonRelease && type != QEvent::Hide)
        || !watched->isWidgetType() || !qobject_cast<DrawingWindow*>(static_cast<QWidget*>(watched)->window()))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Hide) {
        // A canvas gone from under a drag sends no release.
        if (hotkeys_ && watched == static_cast<QWidget*>(watched)->window())
            hotkeys_->endOwnWindowPointerMoves();
        return QObject::eventFilter(watched, event);
    }
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->buttons() == Qt::NoButton) {
        // The drag ended (a move without buttons follows a release the canvas did not see).
        if (hotkeys_)
            hotkeys_->endOwnWindowPointerMoves();
        return QObject::eventFilter(watched, event);
    }
    if (type != QEvent::MouseMove)
        return QObject::eventFilter(watched, event);
    // The event carries where the server put the pointer (a warp included): no need to ask. The
    // canvas holds the pointer for the drag and gets every move: its moves stand in for the
    // desktop monitor's, which then reads and reports none (one wake per move, not two).
    const QPointF at = mouse->globalPosition();
    const QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
    if (hotkeys_)
        hotkeys_->reportOwnWindowPointerMove(ScreenCoordinates::fromQt(QPointF(pixel)));
    else
        broadcastOverlayCursor(readsServerPointer_ ? ZoomWindow::pointerLocation(pixel) : currentPointerLocation());
    return QObject::eventFilter(watched, event);
}

void PointerBroadcaster::removeMonitors()
{
    if (hotkeys_) {
        hotkeys_->endOwnWindowPointerMoves();
        hotkeys_->setFollowsStillPointer(false);
        hotkeys_->setReadsMovesEachFrame(false);
        hotkeys_ = nullptr;
    }
    updateHaloFollowing();
    followsStillPointer_ = false;
    stillPointerTimer_.stop();
    for (const QMetaObject::Connection& connection : std::as_const(monitors_))
        disconnect(connection);
    monitors_.clear();
    if (watchingOwnDrags_) {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
        watchingOwnDrags_ = false;
    }
}

void PointerBroadcaster::updateZoomCursorPolling(OverlayMode mode)
{
    const bool wanted = mode == OverlayMode::zoom
        || (mode == OverlayMode::presentation
            && settings_.presentationPointerEffect() == PresentationPointerEffect::zoom);
    if (!wanted) {
        stopZoomCursorPolling();
        return;
    }
    startZoomCursorPolling();
    broadcastZoomCursor(currentPointerLocation());
}

void PointerBroadcaster::startZoomCursorPolling()
{
    zoomFollowsPointer_ = true;
    updateStillPointerPolling();
}

void PointerBroadcaster::stopZoomCursorPolling()
{
    zoomFollowsPointer_ = false;
    updateStillPointerPolling();
}

void PointerBroadcaster::zoomCursorTick()
{
    broadcastZoomCursor(currentPointerLocation());
}
