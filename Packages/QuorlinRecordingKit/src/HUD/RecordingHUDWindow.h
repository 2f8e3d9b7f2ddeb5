#pragma once

#include <QuorlinRecordingKit/HUD/RecordingHUDStateProviding.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

class FloatingPanelDragActionGate;
class QScreen;

// The small floating panel while a screen recording runs: a pulsing red dot, the elapsed time
// ("01:02:05") and a pause/resume button, with the lecture session's time line beneath while one
// is recorded. It never takes focus, moves when dragged by its background (a press that travels
// more than 4 points is a drag, not a click) and stays above normal windows. Everything it shows
// comes from the state provider, read again every second. The application can add a button for
// the webcam overlay beside the pause button (`setWebcamControl`).
class RecordingHUDWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 180;
    static constexpr int compactHeight = 40;
    static constexpr int sessionHeight = 62;
    static constexpr qreal clickDragThreshold = 4.0;

    RecordingHUDWindow(RecordingHUDStateProviding& state, std::function<void()> onTogglePause);
    ~RecordingHUDWindow() override;

    // The webcam overlay's button: the HUD asks for its state whenever it draws, and presses it
    // only while `isEnabled` says so (a disabled button is drawn at 42 % opacity). `help` is its
    // tooltip.
    struct WebcamControl {
        std::function<bool()> isOn;
        std::function<bool()> isEnabled;
        std::function<QString()> help;
        std::function<void()> toggle;
    };
    void setWebcamControl(WebcamControl control);
    bool hasWebcamControl() const { return bool(webcam_.toggle); }
    // Where the webcam button sits (empty without a control).
    QRect webcamButtonRect() const;
    // The tooltip at a point of the window.
    QString toolTipAt(const QPoint& point) const;

    // 20 points in from the top-right corner of the display's available area; 62 points high while
    // a session records, else 40.
    void positionAtTopRight(QScreen* screen);
    // The same from an available area (tests).
    void positionAtTopRight(const QRect& availableGeometry);

    // "%02d:%02d:%02d" of the whole seconds since the start ("00:00:00" without one).
    static QString elapsedString(const std::optional<QDateTime>& start, const QDateTime& now);
    QString elapsedText() const { return elapsed_; }
    // Where the pause button sits (its centre is clicked in tests).
    QRect pauseButtonRect() const;
    // The x of a time-line mark on a track `width` wide (the duration is the last mark's time, at
    // least 1 s).
    static qreal markX(const QList<RecordingHUDTimelineEvent>& events, qsizetype index, qreal width);

    // The pulse indicator `seconds` after the HUD was shown: the dot breathes between 55 % and
    // full opacity while a ring about it grows to 1.35 times its size and fades, eased in and
    // out over 0.9 s and back, for ever; while paused a half-transparent dot and no ring.
    struct Pulse {
        double dotOpacity = 1.0;
        double ringScale = 1.0;
        // Of the ring's colour at 30 %.
        double ringOpacity = 0.0;
        bool operator==(const Pulse&) const = default;
    };
    static constexpr double pulseHalfPeriodSeconds = 0.9;
    static Pulse pulseAt(double seconds, bool paused);
    // The part of the window the pulse draws in (the only part its animation repaints).
    static QRect pulseRect();

    // Tests: the clock the elapsed text reads.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    void refresh();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RecordingHUDStateProviding& state_;
    std::function<void()> onTogglePause_;
    FloatingPanelDragActionGate* gate_;
    QTimer timer_;
    QString elapsed_ = QStringLiteral("00:00:00");
    // Drives the pulse while shown; the pulse's time counts from the showing.
    QTimer pulseTimer_;
    QElapsedTimer pulseClock_;
    QPoint pressOffset_;
    bool pressed_ = false;
    std::function<QDateTime()> clock_;
    WebcamControl webcam_;
};
