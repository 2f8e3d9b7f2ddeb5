#include "Capture/SelectorBackgroundCapture.h"

#include <QuorlinCaptureKit/Screenshot/ScreenImageSource.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotDisplay.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotGeometry.h>
#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinPlatform/Permissions/PermissionService.h>

#include <QTimer>

SelectorBackgroundCapture::SelectorBackgroundCapture(QObject* parent)
    : QObject(parent)
{
    hooks.hasScreenCaptureAccess = [] { return PermissionService::shared().hasScreenRecordingAccess(); };
    hooks.grabDisplay = &SelectorBackgroundCapture::grabDisplay;
    hooks.grabDisplayAsShown = &SelectorBackgroundCapture::grabDisplayAsShown;
}

std::optional<QImage> SelectorBackgroundCapture::grabDisplay(const QScreen* screen, QString* error)
{
    return grab(screen, false, error);
}

std::optional<QImage> SelectorBackgroundCapture::grabDisplayAsShown(const QScreen* screen, QString* error)
{
    return grab(screen, true, error);
}

std::optional<QImage> SelectorBackgroundCapture::grab(const QScreen* screen, bool asShown, QString* error)
{
    std::optional<ScreenshotDisplay> display = ScreenshotDisplay::forScreen(screen);
    if (!display) {
        const QList<ScreenshotDisplay> displays = ScreenshotDisplay::current();
        if (displays.isEmpty())
            return std::nullopt;
        display = displays.first();
    }
    const ScreenshotSource source = ScreenshotGeometry::displaySource(*display);
    const std::shared_ptr<ScreenImageSource> images = ScreenImageSource::standard();
    return asShown ? images->grabAsShown(source.nativeRect, error) : images->grab(source.nativeRect, error);
}

QList<QPointer<RegionSelectorWindow>> SelectorBackgroundCapture::captureBeforeShowing(
    const QList<QPointer<RegionSelectorWindow>>& windows, bool asShown)
{
    const Grab& take = asShown && hooks.grabDisplayAsShown ? hooks.grabDisplayAsShown : hooks.grabDisplay;
    if (!hooks.hasScreenCaptureAccess || !hooks.hasScreenCaptureAccess() || !take)
        return windows;
    QList<QPointer<RegionSelectorWindow>> missing;
    for (const QPointer<RegionSelectorWindow>& window : windows) {
        if (!window)
            continue;
        QString error;
        const std::optional<QImage> picture = take(window->targetScreen(), &error);
        if (picture && !picture->isNull())
            window->setBackgroundImage(*picture);
        else
            missing << window;
    }
    return missing;
}

void SelectorBackgroundCapture::captureSelectorBackgrounds(const QList<QPointer<RegionSelectorWindow>>& windows)
{
    if (!hooks.hasScreenCaptureAccess || !hooks.hasScreenCaptureAccess()) {
        quorlinLog(QStringLiteral("Quorlin selector bg skipped: screen recording permission unavailable"));
        return;
    }
    later([this, windows] { captureNext(windows); });
}

void SelectorBackgroundCapture::later(std::function<void()> fn)
{
    QPointer<SelectorBackgroundCapture> self(this);
    auto guarded = [self, fn = std::move(fn)] {
        if (self)
            fn();
    };
    if (hooks.schedule)
        hooks.schedule(0, std::move(guarded));
    else
        QTimer::singleShot(0, this, std::move(guarded));
}

void SelectorBackgroundCapture::captureNext(QList<QPointer<RegionSelectorWindow>> remaining)
{
    if (remaining.isEmpty())
        return;
    const QPointer<RegionSelectorWindow> window = remaining.takeFirst();
    if (window && window->isVisible() && hooks.grabDisplay) {
        QString error;
        const std::optional<QImage> picture = hooks.grabDisplay(window->targetScreen(), &error);
        if (picture && !picture->isNull()) {
            window->setBackgroundImage(*picture);
        } else if (picture) {
            quorlinLog(QStringLiteral("Quorlin selector bg capture failed (display %1): %2")
                           .arg(DisplayIdentity::displayID(window->targetScreen()))
                           .arg(error.isEmpty() ? QStringLiteral("no picture of the display") : error));
        }
    }
    if (!remaining.isEmpty())
        later([this, remaining] { captureNext(remaining); });
}
