#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// The countdown's drawing: the seconds left as one big number in the middle, each fading in while
// it grows, holding, then growing on while it fades out; "GO!" after the last second. It counts
// down once: one tick a second, the finish step 0.4 s after the last tick.
class CountdownView : public QWidget {
    Q_OBJECT
public:
    // Runs fn after the given number of seconds on the GUI thread (tests replace it).
    using Scheduler = std::function<void(double seconds, std::function<void()> fn)>;

    static constexpr double animationInterval = 1.0 / 60.0;
    static constexpr double tickInterval = 1.0;
    // How long "GO!" shows before the finish step.
    static constexpr double goDuration = 0.4;
    static constexpr double basePointSize = 280.0;

    CountdownView(int seconds, std::function<void()> onFinish, QWidget* parent = nullptr);
    ~CountdownView() override;

    // How the text looks at phase time `t` (seconds since the shown text appeared; "GO!" runs
    // its animation in 0.4 s instead of 1 s).
    struct Appearance {
        QString text;
        double scale = 1.0;
        double opacity = 1.0;
    };
    static Appearance appearance(int remaining, double phaseTime);
    // The text's grey level: near-white on a dark desktop theme, near-black on a light one.
    static double greyLevel(bool darkAppearance);

    // Starts counting; `onClose` is the window's own close step, run after `onFinish`. Fewer than
    // one second: `onFinish` and `onClose` run at once and no timer starts.
    void start(std::function<void()> onClose);
    // One second passed.
    void tick();
    // Stops for good: `onFinish` never runs.
    void cancel();

    int remaining() const { return remaining_; }
    int total() const { return total_; }
    bool isCancelled() const { return cancelled_; }
    bool isTicking() const { return tickTimer_.isActive(); }
    bool isAnimating() const { return animTimer_.isActive(); }
    Appearance currentAppearance() const;
    // Where the current text covers the view (for a window shape without a compositor).
    QRegion textRegion() const;

    void setScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }

signals:
    // The picture changed (an animation frame, a tick, the start or the cancel); the window
    // follows with its shape.
    void frameAdvanced();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void advanceFrame();
    void finish();
    QFont fontFor(double scale) const;
    QRectF textRect(const Appearance& appearance) const;
    bool isDarkAppearance() const;

    int remaining_;
    int total_;
    std::function<void()> onFinish_;
    QTimer tickTimer_;
    QTimer animTimer_;
    double phaseStart_ = 0.0;
    std::function<void()> finishCallback_;
    bool cancelled_ = false;
    Scheduler scheduler_;
    // The digit's box as last drawn: a frame repaints it and the new one, nothing else.
    QRect drawnTextRect_;
};
