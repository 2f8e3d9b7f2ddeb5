#include "Capture/DisplayFrameSource.h"

#include "Capture/FakeDisplayFrameSource.h"
#include "Capture/LinuxDisplayFrameSource.h"
#include "Capture/OwnWindowRegistry.h"
#include "Capture/SeeThroughWindowBackgrounds.h"
#include "Platform/PlatformMode.h"

#include <algorithm>
#include <cmath>

QSize DisplayFrameSource::streamImageSize(const StreamConfiguration& configuration)
{
    QSize size = configuration.outputSize.isEmpty() ? configuration.sourceRect.size() : configuration.outputSize;
    if (size.isEmpty())
        return {};
    const int longSide = std::max(size.width(), size.height());
    if (longSide > maximumLongSide) {
        const double scale = double(maximumLongSide) / double(longSide);
        size = QSize(
            std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
    }
    return size;
}

std::unique_ptr<DisplayFrameSource> DisplayFrameSource::create()
{
    if (Platform::useFakes())
        return std::make_unique<FakeDisplayFrameSource>();
    return std::make_unique<LinuxDisplayFrameSource>();
}

void DisplayFrameSource::registerOwnWindow(quint32 windowId)
{
    OwnWindowRegistry::shared().add(windowId);
}

bool DisplayFrameSource::isOwnWindow(quint32 windowId)
{
    const OwnWindowRegistry& registry = OwnWindowRegistry::shared();
    return registry.isInOwnClientRange(windowId) || registry.windows().contains(windowId);
}

void DisplayFrameSource::unregisterOwnWindow(quint32 windowId)
{
    OwnWindowRegistry::shared().remove(windowId);
}

void DisplayFrameSource::registerPointerWindow(quint32 windowId)
{
    OwnWindowRegistry::shared().addPointerWindow(windowId);
}

void DisplayFrameSource::unregisterPointerWindow(quint32 windowId)
{
    OwnWindowRegistry::shared().removePointerWindow(windowId);
}

bool DisplayFrameSource::isPointerWindow(quint32 windowId)
{
    return OwnWindowRegistry::shared().isPointerWindow(windowId);
}

void DisplayFrameSource::registerLessonToolWindow(quint32 windowId)
{
    OwnWindowRegistry::shared().addLessonToolWindow(windowId);
    // Kept in pictures, a lesson tool must never show a copy of our other windows.
    SeeThroughWindowBackgrounds::follow(windowId);
}

void DisplayFrameSource::unregisterLessonToolWindow(quint32 windowId)
{
    OwnWindowRegistry::shared().removeLessonToolWindow(windowId);
    SeeThroughWindowBackgrounds::forget(windowId);
}

bool DisplayFrameSource::isLessonToolWindow(quint32 windowId)
{
    return OwnWindowRegistry::shared().lessonToolWindows().contains(windowId);
}

QImage DisplayFrameSource::grabWindowThumbnail(quint32 windowId, int maximumWidth, Error* error)
{
    if (maximumWidth < 1)
        return {};
    QImage image = grabWindow(windowId, error);
    if (image.width() > maximumWidth)
        image = image.scaledToWidth(maximumWidth, Qt::SmoothTransformation);
    return image;
}

void DisplayFrameSource::grabWindowThumbnails(const QList<quint32>& windowIds, int maximumWidth,
    const ThumbnailHandler& handler, const std::function<bool()>& stopped)
{
    for (qsizetype i = 0; i < windowIds.size(); ++i) {
        if (stopped && stopped())
            return;
        handler(int(i), grabWindowThumbnail(windowIds.at(i), maximumWidth));
    }
}

QImage DisplayFrameSource::grabWindow(quint32 windowId, Error* error, QRect* frame)
{
    Q_UNUSED(windowId);
    Q_UNUSED(frame);
    if (error)
        *error = { Error::Kind::failed, QStringLiteral("this source keeps no pictures of single windows") };
    return {};
}
