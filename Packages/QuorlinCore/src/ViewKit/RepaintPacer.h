#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRegion>
#include <QTimer>

class QWidget;

// Passes a widget's repaint requests on at most once per frame of its display. A pointer moves
// more often than a display shows frames (a mouse reports 100 to 1000 times a second, a display
// shows 60): the live tools' windows repaint, copy to the X server and have the compositing
// manager blend each of their repaints, and every repaint beyond the display's rate costs that
// and shows nothing. A request after a quiet spell goes on at once; requests within the frame
// after it are gathered and go on together when the frame is over.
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
};
