#pragma once

#include <functional>

// The host's monotonic clock in seconds: the time base of drawn items, fades, animations and
// every debounce. Tests replace its source.
class MediaClock {
public:
    MediaClock() = delete;

    static double now();
    // Replaces the source; an empty function restores the monotonic clock.
    static void setSource(std::function<double()> source);
};
