#pragma once

// The one gain rule of voice memos: the recording volume lies within 0.5 to 4.0 (both included),
// a value that is not finite means 1.0, and a gain within 0.01 of 1.0 leaves the file as it is.
class VoiceRecordingGain {
public:
    VoiceRecordingGain() = delete;

    static constexpr double minimum = 0.5;
    static constexpr double maximum = 4.0;
    static constexpr double skipTolerance = 0.01;

    static double clamped(double gain);
    // Whether the recorder starts a gain pass for this gain (64-bit comparison, so 1.01 does).
    static bool startsPass(double gain);
    // Whether the pass itself rewrites the file (the comparison in 32-bit floats, so 1.01 and 0.99
    // do not).
    static bool rewrites(double gain);
};
