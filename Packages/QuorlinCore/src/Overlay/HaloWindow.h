#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <optional>

class OverlaySettingsProviding;
class PointerFollower;

// The pointer's halo alone, in a click-through window just the size of the halo that moves with
// the pointer. While the halo is all a display's overlay shows, the overlay hands it to this
// window: the halo's picture does not change as the pointer moves, so a move costs one move of a
// small window instead of a repaint of the full-display overlay. The window shows exactly the
// pixels the overlay would show around the pointer (OverlayView::paintHalo): the halo's discs with
// a compositing manager, else its solid ring through a shape mask, cut at the display's edges.
//
//     halo.place(screenOrigin, QSize(1920, 1080), cursor, compositing);  // shows and moves it
//     halo.park();                                                       // the overlay takes over
//
// Parking moves the window off every display without unmapping it, so that handing the halo back
// and forth is one configure request, ordered with the overlay's own repaint. Moves are not told
// back to the application (WindowFrameService::moveUnheard): a move wakes none of our threads.
// With a pointer follower (setFollower), the input monitor's thread moves the window itself while
// the halo shows whole on a display (at a scale factor of 1): the pointer's moves then reach the
// application only when the halo's picture would change, or before a click or key.
// GUI thread only.
class HaloWindow : public QWidget {
    Q_OBJECT
public:
    // `settings` must outlive the window.
    explicit HaloWindow(OverlaySettingsProviding* settings);
    ~HaloWindow() override;

    // Who moves the window with the pointer from now on while it can (none: only place() moves
    // it). `follower` must outlive the window or be replaced before it goes.
    void setFollower(PointerFollower* follower);
    // Whether the follower moves the window now.
    bool isFollowed() const { return m_followedPointer.has_value(); }

    // Shows the halo around `cursor` (view coordinates of a display view of `viewSize`, origin at
    // the bottom-left, y up) on the display whose top-left corner lies at `displayOrigin` (Qt's
    // global coordinates). Repaints only when the picture changes (settings, the pointer's place
    // within its pixel, or a cut at the display's edge). While the halo shows, moves go out at most
    // once per display frame, the latest place() counting: at once when the place before came most
    // of a frame earlier, else at the end of the frame; coming on is at once.
    void place(const QPoint& displayOrigin, const QSize& viewSize, const QPointF& cursor, bool compositing);
    // Takes the halo off the screen; the window stays mapped off every display.
    void park();
    bool isParked() const { return m_parked; }
    // Whether a move waits for the end of the display frame; flushMove() makes it now (tests).
    bool moveWaiting() const { return m_moveTimer.isActive(); }
    void flushMove();

    // The window's place on its display (y down), as of the last place().
    QRect placeOnDisplay() const { return m_placeOnDisplay; }
    // What the window shows: its picture (premultiplied ARGB, the window's size) and, without a
    // compositing manager, its shape (window coordinates); an empty shape shows everything.
    QImage picture() const;
    QRegion shape() const;
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A hidden halo moves no more: its overlay may be on its way out, its settings with it.
    void hideEvent(QHideEvent* event) override;

private:
    struct Look {
        QSize size;
        QPointF centre; // in the window, y down
        qreal radius = 0;
        QRgb color = 0;
        qreal opacity = 0;
        bool compositing = true;
        bool operator==(const Look&) const = default;
    };
    void paintPicture(QPainter& painter) const;
    // Shows the halo as m_request asks; `moves` false: the request is the one shown already.
    void applyPlace(bool moves = true);
    // Moves the window, quietly while it shows.
    void moveTo(const QPoint& topLeft);
    // Hands the pointer to the follower while the halo shows whole on a display it can follow on.
    void startFollowing(const QRect& reach);
    // Takes the moves back; returns the pointer (global, y down) the follower moved the window to
    // last, when that is newer than the requests seen here.
    std::optional<QPoint> stopFollowing();
    // Milliseconds of one frame of the window's display.
    qint64 frameInterval() const;

    OverlaySettingsProviding* m_settings;
    Look m_look;
    QRect m_placeOnDisplay;
    // Where the window's top-left corner truly is, when known.
    std::optional<QPoint> m_position;
    bool m_parked = true;
    struct Request {
        QPoint displayOrigin;
        QSize viewSize;
        QPointF cursor;
        bool compositing = true;
        bool operator==(const Request&) const = default;
    };
    Request m_request;
    PointerFollower* m_follower = nullptr;
    // While the follower moves the window: the pointer (global, y down) it was handed at.
    std::optional<QPoint> m_followedPointer;
    QTimer m_moveTimer;
    QElapsedTimer m_sinceLastMove;
    QElapsedTimer m_sinceLastRequest;
};
