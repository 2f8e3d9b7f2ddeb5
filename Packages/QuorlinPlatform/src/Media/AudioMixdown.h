#pragma once

#include <QString>

#include <optional>

// Folds the audio of a finished screen recording into one track, in place: the recording's own
// audio tracks and the first audio track of an external file (the microphone's side file) are
// summed at full volume, clipped, and encoded as one AAC track (stereo, 48 kHz, 128 kbit/s); the
// video is copied as it is (its display matrix too), and the file is written for streaming
// (index first). The external audio keeps its own time stamps (it starts with the video) and is
// cut at the video's end.
//
// The new file is written beside the recording under a hidden "-mixed-" name, the recording
// moves aside under a hidden "-unmixed-" name, the new file takes the recording's name and the
// backup goes. Blocking; any thread.
class AudioMixdown {
public:
    AudioMixdown() = delete;

    enum class Outcome {
        unchanged, // nothing to mix (no video, no duration, too few audio sources): untouched
        replaced, // the recording now holds the mix
        failed, // the recording is as it was (see `error`; `keptBackup` when it had to stay aside)
    };

    struct Result {
        Outcome outcome = Outcome::unchanged;
        QString error;
        // Set when the recording could not be put back under its own name: where it is now.
        std::optional<QString> keptBackup;
    };

    static Result mixAudioTracksInPlace(const QString& videoPath, const std::optional<QString>& externalAudioPath);
};
