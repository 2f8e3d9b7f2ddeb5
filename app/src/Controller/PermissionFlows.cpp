#include "Controller/PermissionFlows.h"

#include "Controller/ShellControls.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/SystemSettings/SystemSettingsLink.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Permissions/PermissionService.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

QString text(const char* korean, const char* english)
{
    return L::t(QString::fromUtf8(korean), QString::fromUtf8(english), QString());
}

} // namespace

PermissionFlows::PermissionFlows(AppSettings& settings, ShellControls& shell, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , shell_(shell)
{
    accessibilityPollTimer_.setInterval(int(accessibilityPollSeconds * 1000));
    connect(&accessibilityPollTimer_, &QTimer::timeout, this, &PermissionFlows::accessibilityPollTick);
}

PermissionFlows::~PermissionFlows() = default;

int PermissionFlows::runAlert(const QuorlinAlert& alert)
{
    if (hooks.runAlert)
        return hooks.runAlert(alert);
    return QuorlinModalRouter::alert(alert);
}

void PermissionFlows::toast(const QString& message, const QColor& accent, double seconds)
{
    if (hooks.showToast)
        hooks.showToast(message, accent, seconds);
    else
        TransientToast::show(message, accent, seconds);
}

void PermissionFlows::openHelp(const QString& anchor)
{
    if (hooks.openHelp)
        hooks.openHelp(anchor);
    else
        SystemSettingsLink::open(anchor);
}

void PermissionFlows::schedule(double seconds, std::function<void()> fn)
{
    if (hooks.schedule) {
        hooks.schedule(seconds, std::move(fn));
        return;
    }
    QTimer::singleShot(int(seconds * 1000), this, std::move(fn));
}

void PermissionFlows::markAttempted(const char* key)
{
    UserDefaults::standard().setValue(QString::fromLatin1(key), true);
}

// Accessibility: global input through XTest and XInput2.

QuorlinAlert PermissionFlows::accessibilityGuideAlert()
{
    QuorlinAlert alert;
    alert.title = text("Quorlin이 전역 단축키를 받을 수 없습니다", "Quorlin cannot receive global shortcuts");
    alert.text = text("단축키와 마우스 동작을 감지하려면 X 서버의 XTest와 XInput2 확장이 필요합니다.\n\n"
                      "1. X11 세션(Wayland 아님)에 로그인하세요\n"
                      "2. '도움말 열기'에서 확인 방법을 보세요\n"
                      "3. 확장이 준비되면 Quorlin가 계속 동작하고 트레이 전용 모드로 돌아갑니다",
        "Quorlin needs the X server's XTest and XInput2 extensions to detect global hotkeys and mouse actions.\n\n"
        "1. Log in to an X11 session (not Wayland)\n"
        "2. Click 'Open Help' to see how to check them\n"
        "3. Once they are there, Quorlin will keep running and return to tray mode");
    alert.style = QuorlinAlert::Style::warning;
    alert.buttons = { text("도움말 열기", "Open Help"), text("나중에", "Later") };
    return alert;
}

void PermissionFlows::checkAccessibilityAtLaunch()
{
    if (PermissionService::shared().hasAccessibilityAccess()) {
        markAttempted(accessibilityPermissionRequestAttemptedKey);
        return;
    }
    startAccessibilityPolling();
}

bool PermissionFlows::requestAccessibilityPermission(bool prompt)
{
    if (PermissionService::shared().hasAccessibilityAccess()) {
        markAttempted(accessibilityPermissionRequestAttemptedKey);
        return true;
    }
    if (prompt) {
        // There is no system prompt: the first request only records itself, later ones explain.
        const QString key = QString::fromLatin1(accessibilityPermissionRequestAttemptedKey);
        if (!UserDefaults::standard().value(key).toBool())
            markAttempted(accessibilityPermissionRequestAttemptedKey);
        if (runAlert(accessibilityGuideAlert()) == QuorlinAlert::firstButtonReturn)
            openHelp(QString::fromLatin1(SystemSettingsLink::accessibilityAnchor));
    }
    startAccessibilityPolling();
    return false;
}

void PermissionFlows::startAccessibilityPolling()
{
    accessibilityPollTimer_.start();
}

void PermissionFlows::accessibilityPollTick()
{
    if (!PermissionService::shared().hasAccessibilityAccess())
        return;
    accessibilityPollTimer_.stop();
    markAttempted(accessibilityPermissionRequestAttemptedKey);
    if (hooks.setupHotkeys)
        hooks.setupHotkeys();
}

// Reading the screen.

void PermissionFlows::clearScreenRecordingFlags()
{
    suppressScreenRecordingPermissionAlert = false;
    didOpenScreenRecordingSettings = false;
    awaitingScreenRecordingPermissionRequestResult = false;
}

bool PermissionFlows::ensureScreenRecordingPermission(const QString& message, const QString& information)
{
    PermissionService& service = PermissionService::shared();
    if (service.hasScreenRecordingAccess()) {
        clearScreenRecordingFlags();
        markAttempted(screenRecordingRequestAttemptedKey);
        return true;
    }
    if (!hasRequestedScreenRecordingPermissionThisLaunch) {
        // The first refusal of the run looks once more (a display that was just starting may
        // answer now) and says nothing yet.
        hasRequestedScreenRecordingPermissionThisLaunch = true;
        markAttempted(screenRecordingRequestAttemptedKey);
        awaitingScreenRecordingPermissionRequestResult = true;
        if (service.hasScreenRecordingAccess()) {
            clearScreenRecordingFlags();
            return true;
        }
        QPointer<PermissionFlows> self(this);
        schedule(screenRecordingFollowUpSeconds, [self] {
            if (!self || !self->awaitingScreenRecordingPermissionRequestResult
                || PermissionService::shared().hasScreenRecordingAccess())
                return;
            self->awaitingScreenRecordingPermissionRequestResult = false;
            self->suppressScreenRecordingPermissionAlert = false;
        });
        return false;
    }
    if (!awaitingScreenRecordingPermissionRequestResult)
        presentScreenRecordingPermissionAlertIfNeeded(message, information);
    return false;
}

void PermissionFlows::presentScreenRecordingPermissionAlertIfNeeded(const QString& message, const QString& information)
{
    if (isPresentingScreenRecordingPermissionAlert || suppressScreenRecordingPermissionAlert)
        return;
    isPresentingScreenRecordingPermissionAlert = true;
    suppressScreenRecordingPermissionAlert = true;
    QuorlinAlert alert;
    alert.title = message;
    alert.text = information;
    alert.style = QuorlinAlert::Style::warning;
    alert.buttons = { text("설정 열기", "Open Settings"), text("취소", "Cancel") };
    const int response = runAlert(alert);
    isPresentingScreenRecordingPermissionAlert = false;
    if (response == QuorlinAlert::firstButtonReturn) {
        didOpenScreenRecordingSettings = true;
        openHelp(QString::fromLatin1(SystemSettingsLink::screenCaptureAnchor));
    }
}

QuorlinAlert PermissionFlows::restartAlert()
{
    QuorlinAlert alert;
    alert.title = text("Quorlin 재시작이 필요합니다", "Quorlin needs to restart");
    alert.text
        = text("화면 접근을 바꿨다면 실행 중인 Quorlin에는 바로 반영되지 않을 수 있습니다. Quorlin를 재시작한 뒤 "
               "스크롤 캡쳐를 다시 시도해주세요.",
            "If you changed screen access, the running Quorlin may not pick it up. Restart Quorlin, then try "
            "scrolling capture again.");
    alert.style = QuorlinAlert::Style::informational;
    alert.buttons = { text("Quorlin 재시작", "Restart Quorlin"), text("나중에", "Later") };
    return alert;
}

void PermissionFlows::presentScreenRecordingRestartAlertIfNeeded()
{
    if (isPresentingScreenRecordingRestartAlert)
        return;
    isPresentingScreenRecordingRestartAlert = true;
    const int response = runAlert(restartAlert());
    isPresentingScreenRecordingRestartAlert = false;
    if (response == QuorlinAlert::firstButtonReturn)
        relaunchApplication();
}

void PermissionFlows::applicationDidBecomeActive()
{
    if (PermissionService::shared().hasScreenRecordingAccess()) {
        clearScreenRecordingFlags();
        markAttempted(screenRecordingRequestAttemptedKey);
        return;
    }
    if (didOpenScreenRecordingSettings) {
        clearScreenRecordingFlags();
        QPointer<PermissionFlows> self(this);
        schedule(0, [self] {
            if (self)
                self->presentScreenRecordingRestartAlertIfNeeded();
        });
        return;
    }
    if (awaitingScreenRecordingPermissionRequestResult) {
        awaitingScreenRecordingPermissionRequestResult = false;
        suppressScreenRecordingPermissionAlert = false;
    }
}

// The camera and the webcam overlay.

QuorlinAlert PermissionFlows::cameraAlert(bool restricted)
{
    QuorlinAlert alert;
    alert.title = text("카메라 권한이 필요합니다", "Camera permission required");
    if (restricted) {
        alert.text = text("기기 정책으로 카메라 사용이 제한되어 있습니다. 관리자에게 문의해주세요.",
            "Camera access is restricted by device policy. Contact your administrator.");
        alert.style = QuorlinAlert::Style::critical;
        alert.buttons = { text("확인", "OK") };
        return alert;
    }
    alert.text
        = text("카메라 장치(/dev/video*)가 접근을 거부했습니다. 사용자를 \"video\" 그룹에 추가하고 다시 로그인한 뒤 "
               "다시 시도해주세요.",
            "The camera device (/dev/video*) refused access. Add your user to the \"video\" group, log in again, "
            "then try again.");
    alert.style = QuorlinAlert::Style::warning;
    alert.buttons = { text("설정 열기", "Open Settings"), text("취소", "Cancel") };
    return alert;
}

QString PermissionFlows::noCameraText()
{
    return text("사용할 수 있는 웹캠을 찾지 못했습니다.", "No available webcam was found.");
}

QString PermissionFlows::cameraFailedText(const QString& reason)
{
    return text("웹캠을 사용할 수 없습니다 (다른 프로그램이 사용 중일 수 있습니다): ",
               "The webcam cannot be used (another program may be using it): ")
        + reason;
}

void PermissionFlows::presentCameraPermissionAlert(bool restricted)
{
    if (runAlert(cameraAlert(restricted)) == QuorlinAlert::firstButtonReturn && !restricted)
        WebcamCameraAccess::openCameraSystemSettings();
}

void PermissionFlows::applyWebcamState(bool enabled)
{
    if (!enabled) {
        if (webcamWindow_) {
            webcamWindow_->stopPreview();
            webcamWindow_->hide();
        }
        return;
    }
    QPointer<PermissionFlows> self(this);
    WebcamCameraAccess::requestCameraPermission([self](WebcamCameraAccess::CameraPermissionResult result) {
        if (!self)
            return;
        using Result = WebcamCameraAccess::CameraPermissionResult;
        switch (result) {
        case Result::granted:
            self->showWebcamWindow(self->hooks.webcamScreen ? self->hooks.webcamScreen() : nullptr);
            return;
        case Result::denied:
            self->presentCameraPermissionAlert(false);
            self->settings_.setWebcamPIPEnabled(false);
            return;
        case Result::deniedAfterInitialRequest:
            self->settings_.setWebcamPIPEnabled(false);
            return;
        case Result::restricted:
            self->presentCameraPermissionAlert(true);
            self->settings_.setWebcamPIPEnabled(false);
            return;
        }
    });
}

void PermissionFlows::showWebcamWindow(QScreen* screen)
{
    if (!webcamWindow_) {
        webcamWindow_
            = hooks.makeWebcamWindow ? hooks.makeWebcamWindow() : std::make_unique<WebcamPIPWindow>(&settings_);
        // A camera that another program takes (or that goes away) ends the overlay with a word.
        connect(webcamWindow_->camera(), &CameraSource::failed, this, [this](const QString& reason) {
            toast(cameraFailedText(reason), QuorlinPalette::systemRed(), 3.0);
            settings_.setWebcamPIPEnabled(false);
        });
    }
    if (!screen && hooks.webcamScreen)
        screen = hooks.webcamScreen();
    if (screen)
        webcamWindow_->moveToCorner(settings_.webcamPIPCorner(), screen);
    if (!webcamWindow_->startPreview(settings_.webcamDeviceUID())) {
        // No camera to show: say so instead of floating an empty black picture.
        toast(noCameraText(), QuorlinPalette::systemRed(), 2.0);
        settings_.setWebcamPIPEnabled(false);
        return;
    }
    WindowStacker::shared().orderFront(webcamWindow_.get());
}

void PermissionFlows::restartWebcamPreview(const std::optional<QString>& deviceUID)
{
    if (webcamWindow_ && webcamWindow_->isVisible())
        webcamWindow_->startPreview(deviceUID);
}

void PermissionFlows::moveWebcamToScreen(QScreen* screen)
{
    if (webcamWindow_)
        webcamWindow_->moveToCorner(settings_.webcamPIPCorner(), screen);
}

void PermissionFlows::prepareForQuit()
{
    accessibilityPollTimer_.stop();
    if (webcamWindow_) {
        webcamWindow_->prepareForClose();
        webcamWindow_->hide();
    }
}

// Field setup and relaunch.

QString PermissionFlows::permissionSetupMessage()
{
    return text("화면 기록 권한을 준비해야 합니다", "Screen Recording needs setup");
}

QString PermissionFlows::permissionSetupInformation()
{
    return text("돋보기, 스크롤 캡쳐, 화면 녹화는 X 서버에서 화면을 읽습니다. X11 세션에서 화면을 읽을 수 있게 한 뒤 "
                "Quorlin를 재시작하면 현장에서 다시 묻지 않습니다.",
        "Zoom, scrolling capture, and recording read the screen from the X server. Make it readable in an X11 "
        "session, then restart Quorlin so it will not interrupt you in class.");
}

void PermissionFlows::showReadyToast()
{
    toast(text("현장 사용 준비가 끝났습니다.", "Quorlin is ready."), QuorlinPalette::systemGreen(), 2.0);
}

void PermissionFlows::openFieldPermissionSetup()
{
    shell_.hideCapturePanel();
    if (!PermissionService::shared().hasAccessibilityAccess()) {
        requestAccessibilityPermission(true);
        return;
    }
    if (!PermissionService::shared().hasScreenRecordingAccess()) {
        suppressScreenRecordingPermissionAlert = false;
        ensureScreenRecordingPermission(permissionSetupMessage(), permissionSetupInformation());
        return;
    }
    if (settings_.recordingAudioDeviceUID() && hooks.ensureMicrophonePermission
        && !hooks.ensureMicrophonePermission({}))
        return;
    if (!settings_.webcamPIPEnabled()) {
        showReadyToast();
        return;
    }
    QPointer<PermissionFlows> self(this);
    WebcamCameraAccess::requestCameraPermission([self](WebcamCameraAccess::CameraPermissionResult result) {
        if (!self)
            return;
        using Result = WebcamCameraAccess::CameraPermissionResult;
        if (result == Result::granted)
            self->showReadyToast();
        else if (result == Result::denied)
            self->presentCameraPermissionAlert(false);
        else if (result == Result::restricted)
            self->presentCameraPermissionAlert(true);
    });
}

void PermissionFlows::relaunchApplication()
{
    if (hooks.relaunch)
        hooks.relaunch();
    else
        quorlinLog(QStringLiteral("Quorlin: relaunch not available"));
}
