#pragma once

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <limits>

// The ticks of a recording stream: a fixed grid of the frame rate from the stream's start. A
// late tick shifts none of the ones after it; one taken after the next tick's time was due
// takes the newest tick's place instead, and says how many ticks went by without a look at the
// screen.
class RecordingTickGrid {
public:
    using Duration = std::chrono::steady_clock::duration;

    struct Tick {
        qint64 index = 0;
        // Time of the tick since the start.
        Duration at {};
        // Ticks before this one that were skipped.
        int missed = 0;
    };

    explicit RecordingTickGrid(int framesPerSecond)
        : interval_(
            std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / std::max(1, framesPerSecond))))
    {
    }

    // When the next tick is due, since the start.
    Duration nextDue() const { return next_ * interval_; }

    // The tick to take now, `elapsed` after the start (not before `nextDue()`).
    Tick take(Duration elapsed)
    {
        Tick tick;
        tick.index = std::max(next_, qint64(elapsed / interval_));
        tick.at = tick.index * interval_;
        tick.missed = int(std::min<qint64>(tick.index - next_, std::numeric_limits<int>::max()));
        next_ = tick.index + 1;
        return tick;
    }

private:
    Duration interval_;
    qint64 next_ = 0;
};
