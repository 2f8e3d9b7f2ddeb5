#pragma once

#include <QuorlinRecordingKit/Recorder/ClickSidecar.h>

#include <QList>
#include <QString>

#include <optional>

struct ScreenRecordingSession;

// The end of a recording's files: the video and microphone writers close, then (off the GUI
// thread) a finished MP4 gets its click sidecar and the microphone mixed in, and the side file
// goes; what never got a frame leaves no empty file behind. A recording that failed midway keeps
// the part written, microphone mixed in.
class ScreenRecordingFinisher {
public:
    // What the writers left when they closed.
    struct Closed {
        // The MP4 was completed.
        bool finished = false;
        bool hadWriter = false;
        std::optional<QString> writerError;
        int writerStatus = 0;
        // No picture came before the stop: the file was left unfinished and goes.
        bool nothingRecorded = false;
        std::optional<QString> diagnostics;
        // The microphone side file holds audio and was finished.
        bool microphoneWritten = false;
        // The clicks to put beside the video (read by the caller under the state's lock).
        QList<ClickEvent> clicks;
    };

    // On the output queue: the video writer finishes (when still writing) and the microphone's
    // side file is closed.
    static Closed closeWriters(ScreenRecordingSession& session);

    // After closeWriters, off the GUI thread: a finished file gets its sidecar and microphone and
    // its path is answered; an unfinished one's empty file and unwritten side file go.
    static std::optional<QString> finishFile(const ScreenRecordingSession& session, const Closed& closed);

    // A recording that failed while writing, its writer cancelled: with frames written the part
    // stays (microphone mixed in), else its files go.
    static void keepPartial(const ScreenRecordingSession& session, qint64 framesWritten);
};
