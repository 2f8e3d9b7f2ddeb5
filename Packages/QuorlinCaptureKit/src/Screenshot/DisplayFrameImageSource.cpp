#include <QuorlinCaptureKit/Screenshot/DisplayFrameImageSource.h>

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

#include <atomic>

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

QImage DisplayFrameImageSource::grabAsShown(const QRect& nativeRect, QString* error)
{
    DisplayFrameSource::Filter shown;
    shown.leaveOutOwnWindows = false;
    DisplayFrameSource::Error failure;
    QImage image = source_->grab(nativeRect, QSize(), shown, &failure);
    if (image.isNull() && error)
        *error = failure.description.isEmpty() ? QStringLiteral("no picture of the screen") : failure.description;
    return image;
}

namespace {

// Without Composite no window has a picture of its own.
bool keepsWindowPictures(const DisplayFrameSource& source)
{
    if (source.canLeaveOutOwnWindows())
        return true;
    static std::atomic<bool> said { false };
    if (!said.exchange(true))
        quorlinLog(QStringLiteral("Quorlin ScreenshotManager: no Composite extension; window captures take the "
                                  "window's rectangle of the screen, with whatever lies over it"));
    return false;
}

} // namespace

QImage DisplayFrameImageSource::grabWindowThumbnail(
    quint32 windowId, const QRect& nativeFrame, int maximumWidth, QString* error)
{
    if (!keepsWindowPictures(*source_))
        return ScreenImageSource::grabWindowThumbnail(windowId, nativeFrame, maximumWidth, error);
    DisplayFrameSource::Error failure;
    QImage image = source_->grabWindowThumbnail(windowId, maximumWidth, &failure);
    if (image.isNull() && error)
        *error = failure.description.isEmpty() ? QStringLiteral("no picture of the window") : failure.description;
    return image;
}

void DisplayFrameImageSource::grabWindowThumbnails(const QList<std::pair<quint32, QRect>>& windows, int maximumWidth,
    const ThumbnailHandler& handler, const std::function<bool()>& stopped)
{
    if (!keepsWindowPictures(*source_))
        return ScreenImageSource::grabWindowThumbnails(windows, maximumWidth, handler, stopped);
    QList<quint32> ids;
    ids.reserve(windows.size());
    for (const auto& window : windows)
        ids.append(window.first);
    source_->grabWindowThumbnails(ids, maximumWidth, handler, stopped);
}

QImage DisplayFrameImageSource::grabWindow(quint32 windowId, const QRect& nativeFrame, QString* error)
{
    if (!keepsWindowPictures(*source_))
        return grab(nativeFrame, error);
    DisplayFrameSource::Error failure;
    QImage image = source_->grabWindow(windowId, &failure);
    if (image.isNull() && error)
        *error = failure.description.isEmpty() ? QStringLiteral("no picture of the window") : failure.description;
    return image;
}
