#pragma once

#include <QuorlinPlatform/Platform/SystemFailure.h>

#include <QString>

#include <atomic>

// Puts a sound track under a finished silent film: the film's video packets are copied as they
// are (no second encode), the first audio stream of the sound file is decoded and encoded as one
// AAC track that starts `audioStartSeconds` into the film (silence before it) and is cut at the
// film's end; the index goes first (faststart). The output is a new file; both inputs stay.
//
// Only plain local files of known media formats are opened. Blocking: run it off the GUI thread.
class VideoAudioJoiner {
public:
    VideoAudioJoiner() = delete;

    static constexpr int audioBitRate = 128000;

    struct Result {
        bool ok = false;
        // The failure in the library's words, for the log.
        QString error;
        // What the failure means to the user (a full disk, the file gone…).
        SystemFailure failure = SystemFailure::other;
        // The sound file held audio that reached into the film (false: the track is silence).
        bool audioPlaced = false;
        // Stopped through `cancelled` (not ok then; the output is left for the caller to remove).
        bool cancelled = false;
    };

    // Setting `cancelled` (any thread) stops the join within a packet or a block of sound, and any
    // read under way at once.
    static Result join(const QString& videoPath, const QString& audioPath, double audioStartSeconds,
        const QString& outputPath, const std::atomic<bool>* cancelled = nullptr);
};
