#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>

#include <memory>
#include <optional>

class LogoCursorTracker;
class LogoTiming;
class OctopusAnimator;
struct OctopusFrame;
class TrayLogoIconEngine;

// The mascot for a tray icon, which cannot host a widget: the same logo as the floating handle
// (22 points, white, still body, eyes aimed from the top of the pointer's screen), painted into an
// icon whenever its picture changes, at most 8 times a second. Every new icon costs the tray and
// the display server a repaint, so between the mascot's moments (a blink, a glance) nothing runs
// and nothing is sent. A step of the mascot that would send the picture already shown wakes
// nothing, and one due while the tray waits for its next picture runs when the wait is over, in
// one wake with it. The last few pictures are kept: a blink opens onto the picture before it, and
// closed eyes look the same wherever they aimed. Runs from start() until stop().
class TrayLogoIcon : public QObject {
    Q_OBJECT
public:
    static constexpr double logoSize = 22;
    static constexpr double minimumRepaintInterval = 0.125;
    // The steps of the mascot's own animations: as long as a glance (0.7 s). At 22 pixels a glance
    // moves the eyes about a pixel, and one picture where it ends shows the move: a picture half
    // way cost the tray and the display server as much again for a fraction of a pixel, about a
    // quarter of the application's cost at rest. A blink shows closed, then open.
    static constexpr double animationStepInterval = 0.7;
    // The pictures are compared at the size the tray last drew the icon at (what it shows), and at
    // this many pixels (the larger size a tray asks for) until it has drawn one.
    static constexpr int comparedPixels = 44;
    // The eyes turn to the pointer once it asks for more than this many points (about a third of
    // a pixel at 22 pixels) on either axis from where they look: a pointer moving about the
    // middle of a screen turns the pupils by fractions of a pixel, and every such fraction would
    // be a new picture for the tray and the display server, several times a second.
    static constexpr double pointerPupilStep = 0.3;

    explicit TrayLogoIcon(std::shared_ptr<LogoTiming> timing = {}, QObject* parent = nullptr);
    ~TrayLogoIcon() override;

    void start();
    void stop();
    bool isRunning() const { return running_; }

    // The logo as it looks now, drawn at the size it is asked for (22 and 44 pixels offered).
    QIcon icon() const;
    OctopusAnimator& animator() const { return *animator_; }
    LogoCursorTracker& cursorTracker() const { return *tracker_; }
    int repaintCount() const { return repaints_; }
    // The logo as the icon sent last shows it, in a square of this many device pixels: the
    // picture compared before it was sent when the size is the same, else drawn now.
    QImage picture(const QSize& pixels) const;
    // The size in device pixels the tray shows the icon at, for a tray that is handed pictures
    // past Qt (Qt's drawings of the icon tell it otherwise).
    void setTrayPixels(const QSize& pixels) { *trayPixels_ = pixels; }

signals:
    void iconChanged(const QIcon& icon);

private:
    // What the tray picture shows of the mascot: a change of anything else (the twitch and the
    // body motion a still body does not show, a pointer move within a step) sends nothing.
    struct Look {
        double blink = 0;
        QSizeF idlePupil;
        QSizeF pointerPupil;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    // The look with the mascot in this pose.
    Look look(const OctopusFrame& frame) const;
    // The logo with this look in a square of this many device pixels: one of the pictures kept,
    // or drawn now and kept.
    QImage pictureOf(const Look& shown, const QSize& pixels) const;
    // The tray would show the mascot in this pose as it shows the picture sent last.
    bool showsAsNow(const OctopusFrame& frame) const;
    // The size pictures are compared at: the tray's, or comparedPixels until it drew one.
    QSize comparedSize() const;
    void changed();
    void repaint();

    std::shared_ptr<LogoTiming> timing_;
    OctopusAnimator* animator_;
    LogoCursorTracker* tracker_;
    bool running_ = false;
    std::optional<quint64> pending_;
    std::optional<double> lastRepaint_;
    // The last picture sent: a change of the pose too small to move a pixel sends nothing.
    QImage shown_;
    // The size in device pixels the tray drew the icon at last; empty until it drew one.
    std::shared_ptr<QSize> trayPixels_;
    std::optional<Look> shownLook_;
    // The pictures drawn last, newest first, by the look they show (pupils left out while the eyes
    // are closed) and their size.
    struct Kept {
        Look look;
        QImage picture;
    };
    mutable QList<Kept> kept_;
    int repaints_ = 0;
};
