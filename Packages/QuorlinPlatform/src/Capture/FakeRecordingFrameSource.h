#pragma once

#include <QuorlinPlatform/Capture/RecordingFrameSource.h>

// A recording stream a test drives: `deliver` hands a frame to the handler on the calling thread.
class FakeRecordingFrameSource : public RecordingFrameSource {
    Q_OBJECT
public:
    using RecordingFrameSource::RecordingFrameSource;

    std::optional<DisplayCaptureError> startStream(
        const RecordingStreamConfiguration& configuration, Handler handler) override;
    void stopStream() override;
    bool isStreaming() const override { return streaming_; }

    // A changed frame of `image` (or an idle one when `image` is null) at `timestamp`, after
    // `missedTicks` ticks that brought nothing.
    void deliver(const QImage& image, double timestamp, int missedTicks = 0);
    void failStream(const QString& description);

    std::optional<DisplayCaptureError> startError;
    RecordingStreamConfiguration lastConfiguration;
    int startCount = 0;
    int stopCount = 0;

private:
    bool streaming_ = false;
    quint64 sequence_ = 0;
    Handler handler_;
};
