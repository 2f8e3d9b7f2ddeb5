#include <QuorlinCaptureKit/Screenshot/DisplayFrameImageSource.h>

#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

DisplayFrameImageSource::DisplayFrameImageSource(std::unique_ptr<DisplayFrameSource> source)
    : source_(std::move(source))
{
}

DisplayFrameImageSource::~DisplayFrameImageSource() = default;

bool DisplayFrameImageSource::leavesOutOwnWindows() const
{
    return source_->canLeaveOutOwnWindows();
}

QImage DisplayFrameImageSource::grab(const QRect& nativeRect, QString* error)
{
    // One-shot grabs are serialised inside the source, so any thread may ask.
    DisplayFrameSource::Error failure;
    QImage image = source_->grab(nativeRect, QSize(), DisplayFrameSource::Filter(), &failure);
    if (image.isNull() && error)
        *error = failure.description.isEmpty() ? QStringLiteral("no picture of the screen") : failure.description;
    return image;
}
