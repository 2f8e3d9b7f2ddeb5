#include "Capture/FakeRecordingFrameSource.h"

std::optional<DisplayCaptureError> FakeRecordingFrameSource::startStream(
    const RecordingStreamConfiguration& configuration, Handler handler)
{
    ++startCount;
    if (startError)
        return startError;
    lastConfiguration = configuration;
    handler_ = std::move(handler);
    streaming_ = true;
    sequence_ = 0;
    return std::nullopt;
}

void FakeRecordingFrameSource::stopStream()
{
    if (streaming_)
        ++stopCount;
    streaming_ = false;
    handler_ = {};
}

void FakeRecordingFrameSource::deliver(const QImage& image, double timestamp, int missedTicks)
{
    if (!streaming_ || !handler_)
        return;
    RecordingFrame frame;
    frame.image = image;
    frame.outputSize = lastConfiguration.outputSize;
    frame.timestamp = timestamp;
    frame.changed = !image.isNull();
    frame.sequence = ++sequence_;
    frame.missedTicks = missedTicks;
    handler_(frame);
}

void FakeRecordingFrameSource::failStream(const QString& description)
{
    if (!streaming_)
        return;
    streaming_ = false;
    handler_ = {};
    emit streamFailed(description);
}
