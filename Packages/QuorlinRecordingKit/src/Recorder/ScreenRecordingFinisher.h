#pragma once

#include <QuorlinPlatform/Media/AudioMixdown.h>
#include <QuorlinPlatform/Media/MediaWriteFailure.h>
#include <QuorlinRecordingKit/Recorder/ClickSidecar.h>

#include <QList>
#include <QString>

#include <optional>

struct ScreenRecordingSession;

// The end of a recording's files: the video and microphone writers close, then (off the GUI
// thread) a finished MP4 gets its click sidecar and the microphone mixed in, and the side file
// goes; what never got a frame leaves no empty file behind. A recording that failed midway (a full
// disk) keeps the part written that plays, microphone mixed in. A voice that cannot be mixed in
// (no room on the disk for the mixed file) is kept as a file the user sees beside the video,
// named after it. A mix called off (a quit that cannot wait) leaves the video and its side file as
// they are, for the next start to finish (RecordingRecovery, with the same mix).
class ScreenRecordingFinisher {
public:
    // What the writers left when they closed.
    struct Closed {
        // The MP4 was completed.
        bool finished = false;
        // Not completed, but its whole fragments play: what was recorded until a failure.
        bool playablePart = false;
        bool hadWriter = false;
        std::optional<QString> writerError;
        int writerStatus = 0;
        // What stopped the writer, when it failed.
        MediaWriteFailure failure = MediaWriteFailure::none;
        // No picture came before the stop: the file was left unfinished and goes.
        bool nothingRecorded = false;
        std::optional<QString> diagnostics;
        // The microphone side file holds audio and was finished.
        bool microphoneWritten = false;
        // Closed after a failure: a side file whose video is not kept goes with it.
        bool afterFailure = false;
        // The clicks to put beside the video (read by the caller under the state's lock).
        QList<ClickEvent> clicks;
    };

    // On the output queue: the video writer finishes (when still writing; when that fails, its
    // whole fragments stay) and the microphone's side file is closed.
    static Closed closeWriters(ScreenRecordingSession& session);
    // A recording that met a failure: a writer that is still sound finishes, a failed one stops
    // where it is (its whole fragments stay), and the microphone's side file is closed.
    static Closed closeAfterFailure(ScreenRecordingSession& session);

    // What finishing left for the user.
    struct Finished {
        // The video kept (finished, or the part before a failure); none when nothing plays.
        std::optional<QString> file;
        // The voice that could not be mixed into the video, kept as a file of its own beside it.
        std::optional<QString> voiceFile;
        // Why it could not: `diskFull` when the disk had no room for the mix.
        MediaWriteFailure voiceFailure = MediaWriteFailure::none;
        // The mix was called off: the video and its microphone side file wait for the next start.
        bool leftForNextStart = false;
    };

    // After closeWriters or closeAfterFailure, off the GUI thread: a file that plays (finished, or
    // the part before a failure) gets its sidecar and microphone; one that holds no picture that
    // plays goes, with an unwritten side file. `mix` calls the mix off and tells its progress.
    static Finished finishFile(
        const ScreenRecordingSession& session, const Closed& closed, const AudioMixdown::Options& mix = {});

    // The voice of a recording into its video, after a stop or at the next start.
    struct VoiceMix {
        enum class Result {
            mixed, // the video holds the voice; the side file is gone
            keptApart, // the voice could not be mixed in and is kept beside the video (`voiceFile`)
            leftForNextStart, // called off: the video and the side file are as they were
        };
        Result result = Result::mixed;
        std::optional<QString> voiceFile;
        MediaWriteFailure failure = MediaWriteFailure::none;
    };
    static VoiceMix mixVoiceInto(
        const QString& videoPath, const QString& microphonePath, const AudioMixdown::Options& options);

    // "<video name> (voice).m4a": where a voice that could not be mixed in is kept.
    static QString voiceFileName(const QString& videoPath);
    // Moves the hidden side file to the first free voice name beside the video (never over a
    // file); where the voice is now (still the side file when it could not be moved).
    static QString keepVoiceBeside(const QString& videoPath, const QString& microphonePath);
};
