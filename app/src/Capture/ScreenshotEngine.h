#pragma once

#include <QuorlinApp/Capture/RectScreenshotEngine.h>

// The application's screenshot engine (ScreenshotManager) for the capture of a rectangle.
class ScreenshotEngine final : public RectScreenshotEngine {
public:
    void captureRect(const QRectF& rect, bool includeAppName, Completion completion) override;
    bool leavesOutOwnWindows() const override;
    QString lastFileError() const override;
};
