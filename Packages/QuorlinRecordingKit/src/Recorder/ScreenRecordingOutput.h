#pragma once

#include <QuorlinPlatform/Capture/RecordingFrameSource.h>
#include <QuorlinPlatform/Media/ScreenVideoWriter.h>

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ScreenRecordingState;
struct ScreenRecordingSession;

// The recorder's output queue: frames and audio written into the file as they come, the still
// picture repeated, late ticks filled with the last picture, the writer adapted to the first
// frame. Everything here runs on the output queue; a failure met while writing goes to the
// `FailureHandler`, which ends the recording.
class ScreenRecordingOutput {
public:
    // Ends a recording that failed while writing (ScreenRecordingManager). Called on the output
    // queue, at most once per recording. `failure`: what stopped the file being written (none
    // when the failure is not the file's).
    class FailureHandler {
    public:
        virtual void failRecordingFromOutputQueue(
            const QString& stage, const std::optional<QString>& detail, MediaWriteFailure failure)
            = 0;

    protected:
        ~FailureHandler() = default;
    };

    using MakeWriter = std::function<std::unique_ptr<ScreenVideoWriter>(const ScreenVideoWriterSettings&)>;

    ScreenRecordingOutput(ScreenRecordingState& state, MakeWriter makeWriter, FailureHandler& failures);

    // As the recording starts: the writer opens its file and encoders, so that the first
    // picture does not wait for them.
    void openWriter();
    void handleFrame(const RecordingFrame& frame);
    void handleSystemAudio(const std::vector<float>& samples, double seconds);
    void handleMicrophone(const std::vector<float>& samples, double seconds);
    // At a stop: the last picture holds until `stoppedAt`, so audio after the last change is
    // kept (also while paused), and the sound track lasts as long (silence where none came).
    void holdLastPictureUntil(ScreenRecordingSession& session, double stoppedAt);

private:
    // Whether a frame or sound captured at `timestamp` goes in: while recording, and during a
    // stop what came before it and the first picture.
    bool takesCaptureAt(const ScreenRecordingSession& session, double timestamp) const;
    // Paused while still recording (a stop ends the pause).
    bool pausedForWriting() const;
    // The last picture again up to `timestamp`: at the still screen's pace and at that time.
    void catchUpTo(ScreenRecordingSession& session, double timestamp);
    // Silence on the system audio track from `from` to `to` (clock seconds, pauses cut).
    bool appendSilence(ScreenRecordingSession& session, double from, double to);
    bool appendPicture(const QImage& image, double timestamp);
    // The picture last written again at `timestamp` (nothing new to convert).
    bool appendRepeatedPicture(double timestamp);
    // On a still screen: the last picture again every whole number of frames closest below
    // stillFrameRepeatSeconds after the last frame written, up to `timestamp`, so that no gap
    // in the video is longer, also after ticks that came late or not at all.
    void repeatStillPictureUntil(double timestamp);
    bool appendToWriter(const QImage* image, double timestamp);
    // The microphone's buffer captured at `seconds` into its side file (the time line without pauses).
    void appendMicrophone(ScreenRecordingSession& session, const std::vector<float>& samples, double seconds);
    bool adaptWriterToFirstFrame(const QSize& size);
    // The recording ends; the failure is the video writer's, when it failed.
    void fail(const QString& stage, const std::optional<QString>& detail);
    // The side file could not take the microphone's sound: a full (or gone) disk ends the
    // recording, anything else drops the microphone.
    void microphoneFailed(ScreenRecordingSession& session);
    // Silence on the microphone's side file from where it ends to `time` (its time line).
    bool appendMicrophoneSilence(ScreenRecordingSession& session, double time);

    ScreenRecordingState& state_;
    MakeWriter makeWriter_;
    FailureHandler& failures_;
};
