#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRegion>
#include <QTimer>

#include <functional>
#include <utility>

class QWidget;

// Passes a widget's repaint requests on at most once per frame of its display. A pointer moves
// more often than a display shows frames (a mouse reports 100 to 1000 times a second, a display
// shows 60): the live tools' windows repaint, copy to the X server and have the compositing
// manager blend each of their repaints, and every repaint beyond the display's rate costs that
// and shows nothing. A request after a quiet spell goes on at once; requests within the frame
// after it are gathered and go on together when the frame is over. A request that comes within the
// last quarter of the frame goes on at once too: pointer moves arrive about once a frame, each a
// little earlier or later than the frame's end, and waking again for the rest of the frame would
// double the wake-ups without a frame more on the screen.
//
//     RepaintPacer pacer(this);          // in the widget's constructor
//     pacer.request(oldPlace | newPlace); // instead of update(oldPlace | newPlace)
//
// GUI thread only; the widget owns the pacer's timer.
class RepaintPacer : public QObject {
    Q_OBJECT
public:
    explicit RepaintPacer(QWidget* widget);

    void request(const QRegion& region);
    // Off: every request goes on at once (a window whose shape changes with what it paints must
    // not show the new shape over the old picture for a frame). On by default.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // On: what goes on is painted and shown at once (QWidget::repaint), in the same turn of the
    // event loop, instead of waiting for the window system's next update turn (QWidget::update), a
    // few milliseconds and one more wake-up later. For a widget whose repaints are the pacer's
    // only. Off by default.
    void setPaintsAtOnce(bool atOnce) { paintsAtOnce_ = atOnce; }
    // On: a request that comes too soon after the last repaint waits for the next request rather
    // than for a timer at the end of the frame, and goes on with it: a pointer that keeps moving
    // sends one soon (a mouse reports every 1 to 10 ms), so repaints ride on the pointer's own
    // wake-ups instead of adding a wake-up of their own each frame. A timer half a frame after the
    // frame's end shows what waits when no request follows (the pointer stopped). Off by default.
    void setWaitsForNextRequest(bool waits) { waitsForNextRequest_ = waits; }
    // Set: what goes on is handed to `sender` instead of the widget (a widget that puts its pixels
    // into its window itself); unset: the widget repaints as above.
    void setSender(std::function<void(const QRegion&)> sender) { sender_ = std::move(sender); }
    // What waits for the end of the current frame.
    const QRegion& waiting() const { return waiting_; }
    // Seconds between two repaints: the display's frame, 1/60 s where it is not known.
    double frameInterval() const;

private:
    void send();

    QWidget* widget_;
    QRegion waiting_;
    QTimer timer_;
    QElapsedTimer sinceLastSend_;
    bool enabled_ = true;
    bool paintsAtOnce_ = false;
    bool waitsForNextRequest_ = false;
    std::function<void(const QRegion&)> sender_;
};
