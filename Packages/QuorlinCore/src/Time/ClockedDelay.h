#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// A one-shot delay measured on the media clock. The action runs once the clock has reached the
// deadline: when the internal timer fires (it re-arms itself if it fired early), or when poll()
// finds the deadline passed. Tests move the media clock and call poll() instead of waiting.
class ClockedDelay : public QObject {
    Q_OBJECT
public:
    explicit ClockedDelay(QObject* parent = nullptr);

    // Replaces any pending action.
    void start(double seconds, std::function<void()> action);
    void cancel();
    bool isPending() const { return pending_; }
    // Media-clock time at which the action is due.
    double deadline() const { return deadline_; }

    // Runs the action if it is due; returns whether it ran.
    bool poll();

private:
    void arm();

    QTimer timer_;
    std::function<void()> action_;
    double deadline_ = 0;
    bool pending_ = false;
};
