#include <QuorlinCaptureKit/Screenshot/ScreenImageSource.h>

#include <QuorlinCaptureKit/Screenshot/DisplayFrameImageSource.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

#include <QMutex>

QImage ScreenImageSource::grabWindow(quint32 windowId, const QRect& nativeFrame, QString* error)
{
    Q_UNUSED(windowId);
    return grab(nativeFrame, error);
}

QImage ScreenImageSource::grabWindowThumbnail(
    quint32 windowId, const QRect& nativeFrame, int maximumWidth, QString* error)
{
    if (maximumWidth < 1)
        return {};
    QImage image = grabWindow(windowId, nativeFrame, error);
    if (image.width() > maximumWidth)
        image = image.scaledToWidth(maximumWidth, Qt::SmoothTransformation);
    return image;
}

std::shared_ptr<ScreenImageSource> ScreenImageSource::standard()
{
    static QMutex mutex;
    static std::shared_ptr<ScreenImageSource> source;
    QMutexLocker lock(&mutex);
    if (!source)
        source = std::make_shared<DisplayFrameImageSource>(DisplayFrameSource::create());
    return source;
}
