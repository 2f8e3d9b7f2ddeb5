#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// The compact slide show's self-hiding bar: shown at first, hidden 2.5 s after the last
// interaction; every wake shows it and starts the 2.5 s again. The clock is injectable so that a
// test moves time instead of waiting; the timer only asks for a check when the time is up.
class CompactControlsVisibility : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 hideDelayMs = 2500;

    // Milliseconds on a monotonic clock (a steady timer when empty).
    using Clock = std::function<qint64()>;
    explicit CompactControlsVisibility(Clock clock = {}, QObject* parent = nullptr);

    bool isVisible() const { return visible_; }
    qint64 lastInteraction() const { return lastInteraction_; }
    // Records an interaction now and shows the bar.
    void wake();
    // Hides the bar when 2.5 s have passed since the last interaction (the timer calls it).
    void check();

signals:
    void visibleChanged(bool visible);

private:
    qint64 now() const;
    void arm();

    Clock clock_;
    QTimer timer_;
    qint64 lastInteraction_ = 0;
    bool visible_ = true;
};
