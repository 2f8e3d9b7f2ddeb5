#include "Capture/ScreenshotEngine.h"

#include <QuorlinCaptureKit/Screenshot/ScreenshotManager.h>

void ScreenshotEngine::captureRect(const QRectF& rect, bool includeAppName, Completion completion)
{
    ScreenshotManager::captureRect(rect, includeAppName, std::move(completion));
}

bool ScreenshotEngine::leavesOutOwnWindows() const
{
    return ScreenshotManager::leavesOutOwnWindows();
}

QString ScreenshotEngine::lastFileError() const
{
    return ScreenshotManager::lastFileError();
}
