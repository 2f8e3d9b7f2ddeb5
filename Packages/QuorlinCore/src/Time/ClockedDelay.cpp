#include "Time/ClockedDelay.h"

#include "Time/MediaClock.h"

#include <algorithm>
#include <cmath>

ClockedDelay::ClockedDelay(QObject* parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!poll() && pending_)
            arm();
    });
}

void ClockedDelay::start(double seconds, std::function<void()> action)
{
    action_ = std::move(action);
    deadline_ = MediaClock::now() + seconds;
    pending_ = true;
    arm();
}

void ClockedDelay::cancel()
{
    pending_ = false;
    action_ = nullptr;
    timer_.stop();
}

bool ClockedDelay::poll()
{
    if (!pending_ || MediaClock::now() < deadline_)
        return false;
    pending_ = false;
    timer_.stop();
    auto action = std::move(action_);
    action_ = nullptr;
    if (action)
        action();
    return true;
}

void ClockedDelay::arm()
{
    const double remaining = std::max(0.0, deadline_ - MediaClock::now());
    timer_.start(std::max(1, static_cast<int>(std::ceil(remaining * 1000.0))));
}
