// The stamps of a capture stream, for deliveries timed as sound servers time them: every buffer
// starts where the one before it ended unless samples are truly missing, and the stamps stay
// with the moments the samples were taken.
#include <QuorlinPlatform/Audio/AudioClockStamper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace StampedDeliveries {

constexpr int rate = 48000;

// One buffer as a source hands it over: its length, when it arrives, and when its first sample
// was really taken (on a clock where the stream was asked for at 100 s).
struct Delivery {
    qsizetype frames;
    double arrival;
    double taken;
};

// Buffers of `frames` taken back to back from `from` for `seconds`, each arriving as `arrive`
// says (from the moment its last sample was taken), at a source clock `ppm` off ours.
std::vector<Delivery> steady(double from, double seconds, qsizetype frames,
    const std::function<double(int index, double ended)>& arrive, double ppm = 0.0)
{
    std::vector<Delivery> out;
    const double length = double(frames) / rate / (1.0 + ppm * 1e-6);
    double taken = from;
    for (int i = 0; taken + length <= from + seconds + 1e-9; ++i, taken += length)
        out.push_back({ frames, arrive(i, taken + length), taken });
    return out;
}

std::vector<Delivery> joined(std::vector<Delivery> a, const std::vector<Delivery>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// As the PulseAudio source hands them over: pieces that come within a few milliseconds of each
// other are one buffer, which arrived with its last piece.
std::vector<Delivery> gathered(const std::vector<Delivery>& pieces)
{
    std::vector<Delivery> out;
    for (const Delivery& piece : pieces) {
        if (!out.empty() && piece.arrival - out.back().arrival < 0.005) {
            out.back().frames += piece.frames;
            out.back().arrival = piece.arrival;
        } else {
            out.push_back(piece);
        }
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<Delivery> deliveries;
    double skipped; // seconds the stamps should move ahead of the count
    double offBy; // how far a stamp may stand from when its sample was taken
};

std::vector<Case> cases()
{
    const auto onTime = [](int, double ended) { return ended + 0.002; };
    // 2-s blocks handed over in 13 pieces within a millisecond, as a sine source and the server
    // deliver them; the first block comes at once (rendered ahead).
    std::vector<Delivery> blocks;
    for (int block = 0; block < 30; ++block) {
        for (int piece = 0; piece < 12; ++piece)
            blocks.push_back(
                { 8000, 100.001 + 2.0 * block + piece * 1e-5, 100.0 + 2.0 * block + piece * (8000.0 / rate) });
    }
    // One block handed over whole after its two seconds (a network source).
    std::vector<Delivery> wholeBlocks;
    for (int block = 0; block < 30; ++block)
        wholeBlocks.push_back({ 2 * rate, 102.01 + 2.0 * block, 100.0 + 2.0 * block });
    return {
        { "steady 10-ms buffers", steady(100.0, 60.0, 480, onTime), 0.0, 0.005 },
        { "late: every buffer 150 ms after its end",
            steady(100.0, 60.0, 480, [](int, double ended) { return ended + 0.15; }), 0.0, 0.155 },
        { "early: every buffer 100 ms before its end",
            steady(100.0, 60.0, 2400, [](int, double ended) { return ended - 0.1; }), 0.0, 0.105 },
        { "jitter up to 40 ms",
            steady(100.0, 60.0, 480, [](int i, double ended) { return ended + 0.04 * ((i * 7919) % 13) / 12.0; }), 0.0,
            0.045 },
        { "2-s blocks in pieces, rendered ahead", blocks, 0.0, 0.01 },
        { "2-s blocks handed over whole", wholeBlocks, 0.0, 0.02 },
        { "a stall of 1 s, samples lost", joined(steady(100.0, 5.0, 480, onTime), steady(106.0, 5.0, 480, onTime)), 1.0,
            0.01 },
        { "a stall of 1 s, then the backlog at once",
            gathered(joined(steady(100.0, 5.0, 480, onTime),
                steady(105.0, 5.0, 480, [](int, double ended) { return std::max(106.0, ended + 0.002); }))),
            0.0, 0.01 },
        { "a source clock 100 ppm slow, for an hour", steady(100.0, 3600.0, 2400, onTime, -100.0), 0.36, 0.05 },
    };
}

TEST(AudioClockStamper, PlacesSamplesByTheirCountAndMovesOnlyOverMissingSamples)
{
    for (const Case& item : cases()) {
        SCOPED_TRACE(item.name);
        AudioClockStamper stamper(rate, 100.0);
        double end = -1.0;
        double overlap = 0.0;
        double worst = 0.0;
        double jumped = 0.0;
        for (const Delivery& delivery : item.deliveries) {
            const double start = stamper.stamp(delivery.frames, delivery.arrival);
            if (end >= 0.0) {
                overlap = std::max(overlap, end - start);
                jumped += std::max(0.0, start - end);
            }
            worst = std::max(worst, std::abs(start - delivery.taken));
            end = start + double(delivery.frames) / rate;
        }
        // Nothing overlaps, nothing is left out: the stamps lay the samples end to end but where
        // they move ahead.
        EXPECT_LE(overlap, 1e-9);
        EXPECT_NEAR(jumped, item.skipped, 0.03);
        EXPECT_NEAR(stamper.skippedSeconds(), jumped, 1e-6);
        EXPECT_LE(worst, item.offBy);
    }
}

} // namespace
