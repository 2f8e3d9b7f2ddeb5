#include "Capture/RecordingTickGrid.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

TEST(RecordingTickGrid, LateTicksKeepTheGridAndCountWhatTheySkipped)
{
    // 30 fps: ticks every 33.3 ms. Each row is one wake-up, in order.
    struct Row {
        const char* name;
        std::chrono::microseconds woke;
        qint64 index;
        int missed;
    };
    const Row rows[] = {
        { "on time", 0us, 0, 0 },
        { "a little late", 40ms, 1, 0 },
        { "late but before the tick after", 90ms, 2, 0 },
        { "past two ticks' times", 170ms, 5, 2 },
        { "on time again: the grid did not move", 200ms, 6, 0 },
        { "a stall of a second", 1240ms, 37, 30 },
    };
    RecordingTickGrid grid(30);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_LE(grid.nextDue(), std::chrono::steady_clock::duration(row.woke));
        const RecordingTickGrid::Tick tick = grid.take(row.woke);
        EXPECT_EQ(tick.index, row.index);
        EXPECT_EQ(tick.missed, row.missed);
        // The tick's time is its place on the grid, not the moment of the wake-up.
        EXPECT_NEAR(std::chrono::duration<double>(tick.at).count(), row.index / 30.0, 1e-6);
        EXPECT_NEAR(std::chrono::duration<double>(grid.nextDue()).count(), (row.index + 1) / 30.0, 1e-6);
    }
}
