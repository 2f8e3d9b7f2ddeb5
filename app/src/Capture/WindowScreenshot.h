#pragma once

#include <QuorlinApp/Capture/StillCaptureEngine.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerItem.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerWindow.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppSettings;
class QScreen;
class ScreenAccessCheck;

// The capture of one window: the window picker opens on the display chosen for screenshots, and
// the window the user clicks is saved alone. At most one picker is open. GUI thread only.
class WindowScreenshot : public QObject {
    Q_OBJECT
public:
    using CaptureCompletion = StillCaptureEngine::Completion;

    // Each says what a window capture does without it.
    struct Hooks {
        // Unset, an open capture panel stays.
        std::function<void()> hideCapturePanel;
        // The display chosen for screenshots, where the picker opens; unset, the main display.
        std::function<QScreen*()> selectedScreenshotScreen;
        // Test seam: makes the picker (tests give one over their own model);
        // WindowCapturePickerWindow::make when unset.
        std::function<WindowCapturePickerWindow*(
            std::function<void(const WindowCapturePickerItem&)> onPick, std::function<void()> onCancel)>
            makePicker;
        // The recent captures list the new file, and the file gets the screenshot post-action;
        // unset, the file is saved all the same (listed at the next refresh, no post-action).
        std::function<void(const std::optional<QUrl>&)> refreshRecentCapturesNowAndSoon;
        std::function<void(const QUrl&)> applyScreenshotPostAction;
        // Shows "Window capture failed", or why the picture reached the clipboard alone; unset, none
        // shows (the engine logs the failure).
        std::function<void(const QString&)> showToast;
    };

    // `screenAccess` is asked, with this capture's texts, whether the screen can be read before the
    // picker opens; `engine` takes the picture of the picked window and writes the file.
    WindowScreenshot(AppSettings& settings, ScreenAccessCheck& screenAccess, StillCaptureEngine& engine,
        QObject* parent = nullptr);
    ~WindowScreenshot() override;

    Hooks hooks;

    void captureScreenshotWindowFromPanel();
    void performWindowScreenshot(const WindowCapturePickerItem& item);

    WindowCapturePickerWindow* windowCapturePickerWindow() const { return picker_; }

    static QString failedMessage();
    static QString permissionMessage();
    static QString permissionInformation();

private:
    void closePicker();

    AppSettings& settings_;
    ScreenAccessCheck& screenAccess_;
    StillCaptureEngine& engine_;
    QPointer<WindowCapturePickerWindow> picker_;
};
