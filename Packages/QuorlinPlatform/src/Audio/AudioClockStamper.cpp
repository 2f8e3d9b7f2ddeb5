#include "Audio/AudioClockStamper.h"

#include <algorithm>
#include <limits>

AudioClockStamper::AudioClockStamper(int rate, std::optional<double> openedAt)
    : rate_(rate > 0 ? rate : 48000)
    , openedAt_(openedAt)
{
}

double AudioClockStamper::stamp(qsizetype frames, double arrival)
{
    frames = std::max<qsizetype>(0, frames);
    const double length = double(frames) / rate_;
    if (!anchored_) {
        anchored_ = true;
        origin_ = arrival - length;
        if (openedAt_)
            origin_ = std::max(origin_, *openedAt_);
        delivered_ = 0;
        windowStart_ = arrival;
        windowLeastLag_ = std::numeric_limits<double>::max();
    }
    // How long before its arrival the buffer ends on the count: about the delivery's latency, or
    // below zero when it came ahead of its time.
    double lag = arrival - (origin_ + double(delivered_) / rate_ + length);
    if (lag > stallSeconds) {
        origin_ += lag;
        skipped_ += lag;
        lag = 0.0;
        windowStart_ = arrival;
        windowLeastLag_ = std::numeric_limits<double>::max();
    }
    windowLeastLag_ = std::min(windowLeastLag_, lag);
    if (arrival - windowStart_ >= driftWindowSeconds) {
        const double behind = windowLeastLag_ > driftLimitSeconds ? windowLeastLag_ : 0.0;
        origin_ += behind;
        skipped_ += behind;
        windowStart_ = arrival;
        windowLeastLag_ = lag - behind;
    }
    const double start = origin_ + double(delivered_) / rate_;
    delivered_ += frames;
    return start;
}
