#pragma once

#include <QtGlobal>

#include <cmath>

// A stretch of a media file's time line in ticks of 1/600 s (start inclusive, end exclusive),
// the unit the trim editors hand to their exporters.
struct MediaTimeRange {
    static constexpr int timescale = 600;

    qint64 start = 0;
    qint64 end = 0;

    static qint64 ticks(double seconds)
    {
        return std::isfinite(seconds) ? qint64(std::llround(seconds * timescale)) : 0;
    }
    static MediaTimeRange fromSeconds(double start, double end) { return { ticks(start), ticks(end) }; }

    qint64 durationTicks() const { return end - start; }
    double startSeconds() const { return double(start) / timescale; }
    double endSeconds() const { return double(end) / timescale; }
    double durationSeconds() const { return double(end - start) / timescale; }
    // The first sample of the tick `t` at `sampleRate` (round to nearest; exact at 48 kHz).
    static qint64 sampleAt(qint64 t, int sampleRate)
    {
        const qint64 scaled = t * sampleRate;
        return scaled >= 0 ? (scaled + timescale / 2) / timescale : -((-scaled + timescale / 2) / timescale);
    }

    bool operator==(const MediaTimeRange&) const = default;
};
