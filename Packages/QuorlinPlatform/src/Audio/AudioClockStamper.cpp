#include "Audio/AudioCaptureSource.h"

#include <algorithm>
#include <cmath>

double AudioClockStamper::stamp(qsizetype frames, double arrival)
{
    const double rate = rate_;
    if (!anchored_) {
        anchored_ = true;
        anchor_ = arrival - double(frames) / rate;
        delivered_ = 0;
        windowStart_ = arrival;
        windowHasSample_ = false;
    }
    const double start = anchor_ + double(delivered_) / rate;
    const double end = start + double(frames) / rate;
    // How late this buffer came: it cannot arrive before its last sample was taken.
    const double lateness = arrival - end;
    smallestLateness_ = windowHasSample_ ? std::min(smallestLateness_, lateness) : lateness;
    windowHasSample_ = true;
    delivered_ += frames;
    if (arrival - windowStart_ >= 1.0 || lateness < -AudioCaptureSource::driftLimitSeconds) {
        if (std::abs(smallestLateness_) > AudioCaptureSource::driftLimitSeconds)
            anchor_ += smallestLateness_;
        windowStart_ = arrival;
        windowHasSample_ = false;
    }
    return start;
}
