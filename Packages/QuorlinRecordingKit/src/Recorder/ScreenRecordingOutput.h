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
    // queue, at most once per recording.
    class FailureHandler {
    public:
        virtual void failRecordingFromOutputQueue(const QString& stage, const std::optional<QString>& detail) = 0;

    protected:
        ~FailureHandler() = default;
    };

    using MakeWriter = std::function<std::unique_ptr<ScreenVideoWriter>(const ScreenVideoWriterSettings&)>;

    ScreenRecordingOutput(ScreenRecordingState& state, MakeWriter makeWriter, FailureHandler& failures);

    void handleFrame(const RecordingFrame& frame);
    void handleSystemAudio(const std::vector<float>& samples, double seconds);
    void handleMicrophone(const std::vector<float>& samples, double seconds);
    // At a stop: the last picture holds until `stoppedAt`, so audio after the last change is
    // kept (also while paused).
    void holdLastPictureUntil(ScreenRecordingSession& session, double stoppedAt);

private:
    bool appendPicture(const QImage& image, double timestamp);
    // The picture last written again at `timestamp` (nothing new to convert).
    bool appendRepeatedPicture(double timestamp);
    // On a still screen: the last picture again every whole number of frames closest below
    // stillFrameRepeatSeconds after the last frame written, up to `timestamp`, so that no gap
    // in the video is longer, also after ticks that came late or not at all.
    void repeatStillPictureUntil(double timestamp);
    bool appendToWriter(const QImage* image, double timestamp);
    bool adaptWriterToFirstFrame(const QSize& size);
    void fail(const QString& stage, const std::optional<QString>& detail);

    ScreenRecordingState& state_;
    MakeWriter makeWriter_;
    FailureHandler& failures_;
};
