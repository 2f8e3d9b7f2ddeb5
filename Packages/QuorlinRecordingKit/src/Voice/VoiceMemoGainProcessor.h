#pragma once

#include <QuorlinRecordingKit/Presets/VoiceRecordingQuality.h>

#include <QString>

#include <functional>
#include <optional>

// Rewrites a finished voice memo with a volume gain: the first audio stream decoded to 32-bit
// floats, every sample multiplied and clipped at full scale, encoded again with the memo's own
// quality into a hidden ".<stem>-gain-<UUID>.m4a" beside it, then swapped in under the memo's name
// through a hidden ".<stem>-raw-<UUID>.m4a" backup. Runs on a worker thread; one call is one pass
// and keeps nothing. Whatever fails, the memo stays playable under its name, or, when both moves
// of the swap fail, under a visible free name beside it.
class VoiceMemoGainProcessor {
public:
    VoiceMemoGainProcessor() = delete;

    struct Environment {
        // A rename that never replaces a file (the core's by default).
        std::function<bool(const QString& from, const QString& to)> move;
        // Tests: runs after the gain file is written, before the swap.
        std::function<void(const QString& gainFile)> beforeSwap;
    };

    struct Outcome {
        // Nothing on success (also when there was nothing to do); the reason otherwise.
        std::optional<QString> error;
        // When the swap lost the memo's name: where the unamplified memo was kept.
        std::optional<QString> keptCopy;
    };

    static Outcome applyGain(
        double gain, const QString& path, VoiceRecordingQuality quality, const Environment& environment = {});

    // How one decoded sample is changed (multiplied, then held to −1…1).
    static float scaled(float sample, float gain);
};
