#pragma once

#include <QuorlinCore/Overlay/OverlayMode.h>

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class AppSettings;
class HotkeyManager;
class PerDisplayWindowSet;
class PointerOverlaySuppression;
class QScreen;

// Feeds the pointer overlays and the magnifiers, which do not see the pointer themselves: pointer
// moves and clicks become per-display targets (the display under the pointer) and go to the
// overlay and magnifier windows of those displays; clicks also go to the screen recording's click
// log. Clicks closer than 0.05 s to the last one that was broadcast are dropped, so a click seen
// by two paths is handled once. While the pointer overlays are suppressed nothing reaches them,
// but clicks are still logged.
//
// Points are global y-up coordinates (ScreenCoordinates). GUI thread only.
class PointerBroadcaster : public QObject {
    Q_OBJECT
public:
    // Clicks this close (seconds) to the last broadcast click are dropped.
    static constexpr double clickDebounce = 0.05;
    // While a live tool shows (halo, laser, spotlight) or the magnifier runs, a pointer that moves
    // without motion events (a warp by another program, or a move the input stream missed during
    // a drag or a menu) is followed all the same: one reader looks at the resting pointer now and
    // then. With the global monitors that is the input monitor, on its own thread (see
    // HotkeyManager::setFollowsStillPointer); without them, a timer of ours reads the pointer at
    // this interval, every move that arrives putting the next read off. Without a live tool or the
    // magnifier nothing is read.
    static constexpr int stillPointerPollMs = 250;

    PointerBroadcaster(AppSettings& settings, PerDisplayWindowSet& windows, PointerOverlaySuppression& suppression,
        QObject* parent = nullptr);
    ~PointerBroadcaster() override;

    // The screen recording's click log (a recording of the given display logs its own point).
    std::function<void(bool isLeft, const QPointF& globalPoint)> logClickIfRecording;
    // The lecture displays' screens; while presenting on two displays a point on one of them is
    // also shown at the same slide point on the other.
    std::function<QScreen*()> presenterScreen;
    std::function<QScreen*()> controlScreen;
    // Where a presentation display lays the slide out (in the screen's own coordinates, y-down)
    // when it is not the whole screen, as on the presenter's stage with its slide card. Unset, or
    // empty for a screen, the slide fills that screen.
    std::function<std::optional<QRectF>(const QScreen*)> slideBounds;
    // Whether a presentation display shows the audience's standby screen in place of the slide.
    // No slide point lies there: a point on it shows only where it is, and a point on the other
    // display is not shown on it. Unset, no display stands by.
    std::function<bool(const QScreen*)> showsStandby;

    // Where the pointer is now (the system's pointer, read at call time; tests replace it).
    void setPointerLocationSource(std::function<QPointF()> source);
    QPointF currentPointerLocation() const;
    // Seconds of media time (the media clock when empty).
    void setClock(std::function<double()> clock);

    // The display under the point with the point itself (empty between displays); in the
    // presentation, on the presenter or control display, also the other one's matching point.
    QHash<quint32, QPointF> semanticPointerTargets(const QPointF& globalPoint) const;

    void broadcastOverlayCursor(const QPointF& globalPoint);
    // The drawing canvases and loupes that carry their overlay's halo follow its pointer and
    // settings (and let the halo go when the overlay's pointer was cleared).
    void refreshCarriedHalos();
    void broadcastZoomCursor(const QPointF& globalPoint);
    void broadcastClick(bool isLeft, const QPointF& globalPoint);

    // The global pointer and click monitors: every pointer move and click of the desktop, read
    // from the hotkey manager's raw input stream (which covers the application's own windows
    // too), broadcast with the pointer location (setPointerLocationSource).
    void setupGlobalMouseMonitors(HotkeyManager& hotkeys);
    void removeMonitors();
    bool hasMonitors() const { return !monitors_.isEmpty(); }

    // The magnifier follows the pointer exactly while zoom (or the presentation's zoom effect) is
    // on: its moves, and a still pointer's new place.
    void updateZoomCursorPolling(OverlayMode mode);
    void startZoomCursorPolling();
    void stopZoomCursorPolling();
    bool isZoomCursorPolling() const { return zoomFollowsPointer_; }
    // A still pointer is followed exactly while a live tool shows on an overlay or the magnifier
    // follows the pointer.
    void updateStillPointerPolling();
    bool isStillPointerPolling() const { return followsStillPointer_; }
    // One still-pointer read of our own (no global monitors): the overlays follow when the pointer
    // is elsewhere than last shown, and the magnifier follows it.
    void stillPointerTick();
    // The magnifier reads the pointer and follows it now.
    void zoomCursorTick();

    // While the halo is all that follows the pointer (no mode, no laser, no canvas), the input
    // monitor moves the halo's window itself, and moves reach us only when the halo's picture
    // changes or before a click or key; otherwise every move comes through here.
    void updateHaloFollowing();

    // Mode presentation with the spotlight (zoom) pointer effect.
    bool isPresentationSpotlightActive() const;
    // The spotlight shows: its mode, or the presentation's spotlight effect.
    bool isSpotlightOn() const;
    bool isPresentationZoomActive() const;

protected:
    // Pointer moves of a drag on our own drawing canvas (a stroke) come from the canvas: the
    // hotkey manager reports them in place of the desktop's pointer stream, which may stay still
    // while our window holds the pointer, until the drag ends.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the pointer is after the input stream reported it moved to `reported`.
    QPointF movedPointerLocation(const QPointF& reported) const;
    // The settings ask for the halo, the laser or the spotlight.
    bool liveToolWanted() const;
    // One of them shows now: wanted, not held back by a capture, and with windows to show in.
    bool liveToolShows() const;
    // semanticPointerTargets without an allocation: the point's display and at most one other.
    struct PointerTargets {
        std::array<std::pair<quint32, QPointF>, 2> entries {};
        int count = 0;
        // A display already there takes the new point.
        void insert(quint32 displayID, const QPointF& point);
        const QPointF* find(quint32 displayID) const;
    };
    PointerTargets pointerTargets(const QPointF& globalPoint) const;
    // The broadcasts of one move share its targets: worked out by the first that needs them.
    using MoveTargets = std::optional<PointerTargets>;
    void broadcastOverlayCursor(const QPointF& globalPoint, MoveTargets& targets);
    void broadcastZoomCursor(const QPointF& globalPoint, MoveTargets& targets);

    AppSettings& settings_;
    PerDisplayWindowSet& windows_;
    PointerOverlaySuppression& suppression_;
    std::function<QPointF()> pointerLocation_;
    bool readsServerPointer_ = true;
    std::function<double()> clock_;
    std::optional<double> lastClickTime_;
    // Reads the resting pointer while it is followed and no global monitor does (see above).
    QTimer stillPointerTimer_;
    bool followsStillPointer_ = false;
    bool zoomFollowsPointer_ = false;
    // The monitors' hotkey manager, while they are set up.
    QPointer<HotkeyManager> hotkeys_;
    std::optional<QPointF> lastOverlayPoint_;
    bool watchingOwnDrags_ = false;
    QList<QMetaObject::Connection> monitors_;
};
