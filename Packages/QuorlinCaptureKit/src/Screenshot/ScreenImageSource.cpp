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

void ScreenImageSource::grabWindowThumbnails(const QList<std::pair<quint32, QRect>>& windows, int maximumWidth,
    const ThumbnailHandler& handler, const std::function<bool()>& stopped)
{
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (stopped && stopped())
            return;
        handler(int(i), grabWindowThumbnail(windows.at(i).first, windows.at(i).second, maximumWidth, nullptr));
    }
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
