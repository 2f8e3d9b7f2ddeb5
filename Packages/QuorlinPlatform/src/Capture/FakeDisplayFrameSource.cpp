#include "Capture/FakeDisplayFrameSource.h"

bool FakeDisplayFrameSource::hasCaptureAccess() const
{
    return captureAccess;
}

bool FakeDisplayFrameSource::canLeaveOutOwnWindows() const
{
    return leavesOutOwnWindows;
}

QImage FakeDisplayFrameSource::grab(const QRect& rect, const QSize& outputSize, const Filter& filter, Error* error)
{
    Q_UNUSED(filter);
    const QRect area = rect & screenImage.rect();
    if (area.isEmpty()) {
        if (error)
            *error = { Error::Kind::noDisplay, QStringLiteral("the rectangle lies on no display") };
        return {};
    }
    QImage image = screenImage.copy(area).convertToFormat(QImage::Format_RGB32);
    if (!outputSize.isEmpty() && outputSize != image.size())
        image = image.scaled(outputSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage FakeDisplayFrameSource::grabWindow(quint32 windowId, Error* error, QRect* frame)
{
    ++windowGrabCount;
    const auto it = windowImages.constFind(windowId);
    if (it == windowImages.constEnd()) {
        if (error)
            *error = { Error::Kind::failed, QStringLiteral("no such window") };
        return {};
    }
    if (frame)
        *frame = windowFrames.value(windowId, QRect(QPoint(), it->size()));
    return *it;
}

std::optional<DisplayFrameSource::Error> FakeDisplayFrameSource::startStream(
    const StreamConfiguration& configuration, FrameHandler handler)
{
    ++startCount;
    lastConfiguration = configuration;
    if (startError)
        return startError;
    streaming_ = true;
    sequence_ = 0;
    handler_ = std::move(handler);
    return std::nullopt;
}

void FakeDisplayFrameSource::stopStream()
{
    if (!streaming_)
        return;
    ++stopCount;
    streaming_ = false;
    handler_ = {};
}

bool FakeDisplayFrameSource::isStreaming() const
{
    return streaming_;
}

void FakeDisplayFrameSource::moveStreamRegion(const QPoint& topLeft)
{
    if (!streaming_)
        return;
    ++regionMoves;
    lastConfiguration.sourceRect.moveTopLeft(topLeft);
}

void FakeDisplayFrameSource::deliverFrame(const QImage& image, double timestamp)
{
    if (!streaming_)
        return;
    DisplayFrame frame;
    frame.sourceRect = lastConfiguration.sourceRect;
    frame.timestamp = timestamp;
    frame.sequence = ++sequence_;
    if (image.isNull()) {
        frame.image = grab(lastConfiguration.sourceRect, streamImageSize(lastConfiguration));
    } else {
        frame.image = image;
    }
    if (handler_)
        handler_(frame);
    emit frameReady(frame);
}

void FakeDisplayFrameSource::failStream(const QString& description)
{
    if (!streaming_)
        return;
    streaming_ = false;
    handler_ = {};
    emit streamFailed(description);
}
