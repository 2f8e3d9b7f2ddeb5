#pragma once

#include <QuorlinPlatform/Media/MediaWriteFailure.h>
#include <QuorlinRecordingKit/Recorder/ClickSidecar.h>

#include <QList>
#include <QString>

#include <optional>

struct ScreenRecordingSession;

// The end of a recording's files: the video and microphone writers close, then (off the GUI
// thread) a finished MP4 gets its click sidecar and the microphone mixed in, and the side file
// goes; what never got a frame leaves no empty file behind. A recording that failed midway (a full
// disk) keeps the part written that plays, microphone mixed in.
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

    // After closeWriters or closeAfterFailure, off the GUI thread: a file that plays (finished, or
    // the part before a failure) gets its sidecar and microphone and its path is answered; one
    // that holds no picture that plays goes, with an unwritten side file.
    static std::optional<QString> finishFile(const ScreenRecordingSession& session, const Closed& closed);
};
