#include "Capture/WindowScreenshot.h"

#include "Controller/ScreenAccessCheck.h"
#include "Settings/AppSettings.h"

#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerWindow.h>
#include <QuorlinCore/Localization/L.h>

WindowScreenshot::WindowScreenshot(
    AppSettings& settings, ScreenAccessCheck& screenAccess, StillCaptureEngine& engine, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , screenAccess_(screenAccess)
    , engine_(engine)
{
}

WindowScreenshot::~WindowScreenshot()
{
    delete picker_.data();
}

QString WindowScreenshot::failedMessage()
{
    return L::t(QStringLiteral("윈도우 캡쳐에 실패했습니다"), QStringLiteral("Window capture failed"));
}

QString WindowScreenshot::permissionMessage()
{
    return L::t(QStringLiteral("윈도우 캡쳐 권한이 필요합니다"),
        QStringLiteral("Screen Recording permission required for window capture"));
}

QString WindowScreenshot::permissionInformation()
{
    return L::t(QStringLiteral("윈도우 목록과 미리보기를 표시하려면 데스크톱의 개인정보 설정에서 Quorlin의 화면 "
                               "읽기를 허용해주세요."),
        QStringLiteral("To show window previews, allow Quorlin to read the screen in your desktop's privacy "
                       "settings."));
}

void WindowScreenshot::closePicker()
{
    if (!picker_)
        return;
    WindowCapturePickerWindow* picker = picker_;
    picker_ = nullptr;
    picker->close();
    picker->deleteLater();
}

void WindowScreenshot::captureScreenshotWindowFromPanel()
{
    if (hooks.hideCapturePanel)
        hooks.hideCapturePanel();
    if (!screenAccess_.ensureScreenRecordingPermission(permissionMessage(), permissionInformation()))
        return;
    closePicker();

    QPointer<WindowScreenshot> self(this);
    auto onPick = [self](const WindowCapturePickerItem& item) {
        if (!self)
            return;
        // The item is copied first: closing the picker releases the model that holds it.
        const WindowCapturePickerItem picked = item;
        self->closePicker();
        self->performWindowScreenshot(picked);
    };
    auto onCancel = [self] {
        if (self)
            self->closePicker();
    };
    WindowCapturePickerWindow* picker = hooks.makePicker
        ? hooks.makePicker(std::move(onPick), std::move(onCancel))
        : WindowCapturePickerWindow::make(std::move(onPick), std::move(onCancel));
    QPointer<WindowCapturePickerWindow> weak(picker);
    picker->onClose = [self, weak] {
        // A newer picker is left alone.
        if (self && weak && self->picker_ == weak) {
            self->picker_ = nullptr;
            weak->deleteLater();
        }
    };
    picker_ = picker;
    picker->present(hooks.selectedScreenshotScreen ? hooks.selectedScreenshotScreen() : nullptr);
}

void WindowScreenshot::performWindowScreenshot(const WindowCapturePickerItem& item)
{
    const bool includeAppName = settings_.screenshotNaming() == ScreenshotNamingMode::withApp;
    settings_.setScreenshotDisplayID(item.displayID);
    QPointer<WindowScreenshot> self(this);
    engine_.captureWindow(item.window, item.appName, includeAppName, [self](const std::optional<QUrl>& file) {
        if (!self)
            return;
        if (self->hooks.refreshRecentCapturesNowAndSoon)
            self->hooks.refreshRecentCapturesNowAndSoon(file);
        if (!file) {
            const std::optional<CaptureFileFailure> unsaved = self->engine_.lastFileFailure();
            if (self->hooks.showToast)
                self->hooks.showToast(unsaved ? unsaved->message() : failedMessage());
            return;
        }
        if (self->hooks.applyScreenshotPostAction)
            self->hooks.applyScreenshotPostAction(*file);
    });
}
