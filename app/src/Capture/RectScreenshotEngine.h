#pragma once

#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The step of an area capture that takes the picture of a rectangle and writes its file
// (ScreenshotEngine in the running application; tests give one that records the calls).
class RectScreenshotEngine {
public:
    using Completion = std::function<void(const std::optional<QUrl>& file)>;

    virtual ~RectScreenshotEngine() = default;

    // Captures `rect` (global y-up points) into a new file of the capture folder; the completion
    // gets its URL, or nothing when the capture failed, later on the GUI thread.
    virtual void captureRect(const QRectF& rect, bool includeAppName, Completion completion) = 0;
    // Whether the pictures leave out this application's windows while they are still on the
    // screen (then a capture need not wait for them to go).
    virtual bool leavesOutOwnWindows() const = 0;
    // When the latest capture's image was taken but its file could not be written, the system's
    // reason (the image is on the clipboard then); empty otherwise. Valid inside the completion.
    virtual QString lastFileError() const = 0;
};
