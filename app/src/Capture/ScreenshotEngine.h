#pragma once

#include <QuorlinApp/Capture/StillCaptureEngine.h>

// The application's screenshot engine (ScreenshotManager) for the still captures.
class ScreenshotEngine final : public StillCaptureEngine {
public:
    void captureRect(const QRectF& rect, bool includeAppName, Completion completion) override;
    void captureScreen(const QScreen* screen, bool includeAppName, Completion completion) override;
    void captureWindow(const DesktopWindowInfo& window, const std::optional<QString>& appName, bool includeAppName,
        Completion completion) override;
    bool leavesOutOwnWindows() const override;
    std::optional<CaptureFileFailure> lastFileFailure() const override;
};
