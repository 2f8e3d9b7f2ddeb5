#pragma once

#include <QuorlinRecordingKit/Trim/MediaTimeRange.h>

#include <QList>

#include <algorithm>
#include <optional>

// The rules both trim editors apply to their middle cuts. `Cut` is a cut record with `id`,
// `start` and `end` (seconds of source time).
namespace CutRanges {

// A cut survives only when longer than this, and one starting no further than this after the
// previous one's end joins it.
constexpr double joinTolerance = 0.01;

// Clamped to [trimIn, trimOut], slivers dropped, sorted by start (then end, stably), touching or
// overlapping cuts merged into the earlier one (which keeps its id).
template <class Cut> QList<Cut> clampedMerged(const QList<Cut>& cuts, double trimIn, double trimOut)
{
    QList<Cut> kept;
    for (const Cut& cut : cuts) {
        const double s = std::max(trimIn, std::min(trimOut, cut.start));
        const double e = std::max(s, std::min(trimOut, cut.end));
        if (s + joinTolerance < e) {
            Cut clamped = cut;
            clamped.start = s;
            clamped.end = e;
            kept.append(clamped);
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
        [](const Cut& a, const Cut& b) { return a.start < b.start || (a.start == b.start && a.end < b.end); });
    QList<Cut> merged;
    for (const Cut& cut : kept) {
        if (!merged.isEmpty() && cut.start <= merged.last().end + joinTolerance)
            merged.last().end = std::max(merged.last().end, cut.end);
        else
            merged.append(cut);
    }
    return merged;
}

template <class Cut> double totalLength(const QList<Cut>& merged)
{
    double total = 0;
    for (const Cut& cut : merged)
        total += std::max(0.0, cut.end - cut.start);
    return total;
}

// The kept stretches of [trimIn, trimOut] (clamped to the duration) around the merged cuts, in
// time order; the whole selection when the cuts leave nothing.
template <class Cut>
QList<MediaTimeRange> keepRanges(const QList<Cut>& merged, double trimIn, double trimOut, double duration)
{
    const double lo = std::max(0.0, std::min(trimIn, duration));
    const double hi = std::max(lo, std::min(trimOut, duration));
    if (merged.isEmpty())
        return { MediaTimeRange::fromSeconds(lo, hi) };
    QList<MediaTimeRange> ranges;
    double cursor = lo;
    for (const Cut& cut : merged) {
        if (cursor < cut.start)
            ranges.append(MediaTimeRange::fromSeconds(cursor, cut.start));
        cursor = std::max(cursor, cut.end);
    }
    if (cursor < hi)
        ranges.append(MediaTimeRange::fromSeconds(cursor, hi));
    if (ranges.isEmpty())
        return { MediaTimeRange::fromSeconds(lo, hi) };
    return ranges;
}

// The merged cut that holds `t`, its last `endPadding` seconds not counting.
template <class Cut> std::optional<Cut> containing(const QList<Cut>& merged, double t, double endPadding)
{
    for (const Cut& cut : merged) {
        if (cut.start <= t && t < cut.end - endPadding)
            return cut;
    }
    return std::nullopt;
}

} // namespace CutRanges
