#pragma once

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
    using CaptureCompletion = std::function<void(const std::optional<QUrl>& file)>;

    struct Hooks {
        std::function<void()> hideCapturePanel;
        std::function<QScreen*()> selectedScreenshotScreen;
        // The screenshot engine for one window.
        std::function<void(const WindowCapturePickerItem& item, bool includeAppName, CaptureCompletion completion)>
            captureWindow;
        // Makes the picker (tests give one over their own model).
        std::function<WindowCapturePickerWindow*(
            std::function<void(const WindowCapturePickerItem&)> onPick, std::function<void()> onCancel)>
            makePicker;
        std::function<void(const std::optional<QUrl>&)> refreshRecentCapturesNowAndSoon;
        std::function<void(const QUrl&)> applyScreenshotPostAction;
        std::function<void(const QString&)> showToast;
    };

    // `screenAccess` is asked, with this capture's texts, whether the screen can be read before the
    // picker opens.
    WindowScreenshot(AppSettings& settings, ScreenAccessCheck& screenAccess, QObject* parent = nullptr);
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
    QPointer<WindowCapturePickerWindow> picker_;
};
