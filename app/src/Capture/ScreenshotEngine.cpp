#include "Capture/ScreenshotEngine.h"

#include <QuorlinCaptureKit/Screenshot/ScreenshotManager.h>

void ScreenshotEngine::captureRect(const QRectF& rect, bool includeAppName, Completion completion)
{
    ScreenshotManager::captureRect(rect, includeAppName, std::move(completion));
}

void ScreenshotEngine::captureScreen(const QScreen* screen, bool includeAppName, Completion completion)
{
    ScreenshotManager::capture(screen, includeAppName, std::move(completion));
}

void ScreenshotEngine::captureWindow(const DesktopWindowInfo& window, const std::optional<QString>& appName,
    bool includeAppName, Completion completion)
{
    ScreenshotManager::capture(window, appName, includeAppName, std::move(completion));
}

bool ScreenshotEngine::leavesOutOwnWindows() const
{
    return ScreenshotManager::leavesOutOwnWindows();
}

std::optional<CaptureFileFailure> ScreenshotEngine::lastFileFailure() const
{
    return ScreenshotManager::lastFileFailure();
}
