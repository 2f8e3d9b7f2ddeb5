#include "Presentation/CompactControlsVisibility.h"

#include <QElapsedTimer>

#include <algorithm>

CompactControlsVisibility::CompactControlsVisibility(Clock clock, QObject* parent)
    : QObject(parent)
    , clock_(std::move(clock))
{
    if (!clock_) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        clock_ = [started] { return started->elapsed(); };
    }
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CompactControlsVisibility::check);
    // An untouched bar hides 2.5 s after the show opens.
    lastInteraction_ = now();
    arm();
}

qint64 CompactControlsVisibility::now() const
{
    return clock_();
}

void CompactControlsVisibility::arm()
{
    const qint64 remaining = lastInteraction_ + hideDelayMs - now();
    timer_.start(int(std::clamp<qint64>(remaining, 0, hideDelayMs)));
}

void CompactControlsVisibility::wake()
{
    lastInteraction_ = now();
    arm();
    if (!visible_) {
        visible_ = true;
        emit visibleChanged(true);
    }
}

void CompactControlsVisibility::check()
{
    if (now() - lastInteraction_ < hideDelayMs) {
        // A wake came in meanwhile: wait for its own 2.5 s.
        arm();
        return;
    }
    if (visible_) {
        visible_ = false;
        emit visibleChanged(false);
    }
}
