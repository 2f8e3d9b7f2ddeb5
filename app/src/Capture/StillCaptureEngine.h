#pragma once

#include <QuorlinCaptureKit/Screenshot/CaptureFileFailure.h>
#include <QuorlinPlatform/Windows/DesktopWindowInfo.h>

#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QScreen;

// The step of a still capture that takes the picture (of a rectangle, a display or one window)
// and writes its file: ScreenshotEngine in the running application; tests give one that records
// the calls.
class StillCaptureEngine {
public:
    using Completion = std::function<void(const std::optional<QUrl>& file)>;

    virtual ~StillCaptureEngine() = default;

    // Each capture writes a new file into the capture folder; the completion gets its URL, or
    // nothing when the capture failed, later on the GUI thread.
    // `rect` in global y-up points.
    virtual void captureRect(const QRectF& rect, bool includeAppName, Completion completion) = 0;
    virtual void captureScreen(const QScreen* screen, bool includeAppName, Completion completion) = 0;
    // `appName` names the file (the window's application; the front one's without it).
    virtual void captureWindow(const DesktopWindowInfo& window, const std::optional<QString>& appName,
        bool includeAppName, Completion completion)
        = 0;
    // Whether the pictures leave out this application's windows while they are still on the
    // screen (then a capture need not wait for them to go).
    virtual bool leavesOutOwnWindows() const = 0;
    // When the latest capture's image was taken but its file could not be written, why (the image
    // is on the clipboard then); none otherwise. Valid inside the completion.
    virtual std::optional<CaptureFileFailure> lastFileFailure() const = 0;
};
