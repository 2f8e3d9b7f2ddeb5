#pragma once

#include <QuorlinPlatform/Media/MediaWriteFailure.h>

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// Folds the audio of a finished screen recording into one track, in place: the recording's own
// audio tracks and the first audio track of an external file (the microphone's side file) are
// summed at full volume, clipped, and encoded as one AAC track (stereo, 48 kHz, 128 kbit/s); the
// video is copied as it is (its display matrix too), and the file is written for streaming
// (index first). The external audio keeps its own time stamps (it starts with the video) and is
// cut at the video's end.
//
// The sounds are decoded and mixed a stretch at a time as the new file is written, in memory of a
// few frames and no scratch file. The new file is written beside the recording under a hidden
// "-mixed-" name, the recording moves aside under a hidden "-unmixed-" name, the new file takes
// the recording's name and the backup goes. The room the new file takes is looked for first:
// without it nothing is begun; a disk that fills all the same fails the mix, never the process.
// A mix can be called off as it runs (the recording and the external file stay as they were) and
// tells how far it got. Blocking; any thread.
class AudioMixdown {
public:
    AudioMixdown() = delete;

    enum class Outcome {
        unchanged, // nothing to mix (no video, no duration, too few audio sources): untouched
        replaced, // the recording now holds the mix
        failed, // the recording is as it was (see `error`; `keptBackup` when it had to stay aside)
        noRoom, // the disk has not the room the mixed file takes: nothing was begun
        cancelled, // called off before it took the recording's place: untouched, nothing left beside it
    };

    // The hidden names the mix writes beside the recording: "." + the recording's name without
    // its extension + "-" + the kind + "-" + a new identifier + ".mp4".
    static constexpr const char* mixedKind = "mixed";
    static constexpr const char* unmixedKind = "unmixed";

    struct Options {
        // Looked at as the mix goes: once true, the mix stops, its file goes, and the result is
        // `cancelled`. Unset: the mix runs to its end.
        const std::atomic<bool>* cancel = nullptr;
        // How much of the mix is done (0 to 1), now and then, on the mixing thread. Unset: not told.
        std::function<void(double)> progress;
        // The external file goes once the mix has taken the recording's place, before the backup
        // of the recording goes: whatever the moment the process ends, a recording whose backup
        // is still beside it holds the external sound, and one without a backup does not yet.
        bool removeExternalWhenReplaced = false;
    };

    struct Result {
        Outcome outcome = Outcome::unchanged;
        QString error;
        // Set when the recording could not be put back under its own name: where it is now.
        std::optional<QString> keptBackup;
        // Why a failed or unbegun mix did not go on, to the user: `diskFull` for a full disk.
        MediaWriteFailure failure = MediaWriteFailure::none;
        // The room the mixed file was reckoned to take and the room the disk had (-1: unknown),
        // once the mix came that far.
        qint64 bytesNeeded = 0;
        qint64 bytesAvailable = -1;
    };

    static Result mixAudioTracksInPlace(const QString& videoPath, const std::optional<QString>& externalAudioPath);
    static Result mixAudioTracksInPlace(
        const QString& videoPath, const std::optional<QString>& externalAudioPath, const Options& options);
};
