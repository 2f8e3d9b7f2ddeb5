#pragma once

#include <QtGlobal>

#include <optional>

// Stamps the buffers of a capture stream on the monotonic clock by their samples' count: each
// buffer starts where the one before it ended, so nothing overlaps and nothing is lost however
// the buffers come (early, late, in bursts or in blocks of seconds). The first buffer ended when
// it arrived, but started no earlier than the stream was opened. The count moves ahead of its
// place only where samples are missing:
// - a stall: a buffer that ends more than `stallSeconds` before it arrived (the source handed
//   nothing over for that long, and never will) ends at its arrival instead;
// - slow drift: when every buffer for `driftWindowSeconds` ended more than `driftLimitSeconds`
//   before it arrived, the source's clock runs slower than ours (or samples went missing a few at
//   a time) and the count moves ahead by the least of those lags.
// A count ahead of the clock (samples handed over before their time, a source that renders a
// block ahead) is kept as it is: moving it back would overlap what was stamped already.
class AudioClockStamper {
public:
    static constexpr double stallSeconds = 0.3;
    static constexpr double driftLimitSeconds = 0.020;
    static constexpr double driftWindowSeconds = 10.0;

    // `openedAt`: when the stream was asked for (no sample was captured before it).
    explicit AudioClockStamper(int rate = 48000, std::optional<double> openedAt = std::nullopt);

    // `arrival`: the clock when the buffer of `frames` samples was handed over (for buffers
    // handed over together, when the last of them came). Returns the time of its first sample.
    double stamp(qsizetype frames, double arrival);

    // Seconds the stamps moved ahead of the count so far (stalls and drift).
    double skippedSeconds() const { return skipped_; }

private:
    int rate_;
    std::optional<double> openedAt_;
    bool anchored_ = false;
    double origin_ = 0.0; // the time of sample 0 on the count
    qint64 delivered_ = 0;
    double skipped_ = 0.0;
    double windowStart_ = 0.0;
    double windowLeastLag_ = 0.0;
};
