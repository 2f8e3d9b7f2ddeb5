#pragma once

#include <QuorlinApp/Controller/ScreenAccessCheck.h>
#include <QuorlinCore/Modal/QuorlinAlert.h>
#include <QuorlinRecordingKit/Webcam/WebcamCameraAccess.h>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class AppSettings;
class QScreen;
class ShellControls;
class WebcamPIPWindow;

// The controller's access checks and the alerts that explain them: global input (XTest and
// XInput2), reading the screen, the microphone and the camera; the webcam overlay that follows the
// webcam setting; the field-setup walk-through; and relaunching Quorlin.
//
// Linux asks the user for none of these: each check probes the facility itself (PermissionService).
// The state kept per run still follows the prompt-based flow, so that a check that fails twice
// explains itself once, and coming back after opening the help page offers a restart.
// GUI thread only.
class PermissionFlows : public QObject, public ScreenAccessCheck {
    Q_OBJECT
public:
    static constexpr const char* accessibilityPermissionRequestAttemptedKey = "accessibilityPermissionRequestAttempted";
    static constexpr const char* screenRecordingRequestAttemptedKey = "screenRecordingPermissionRequestAttempted";
    static constexpr double accessibilityPollSeconds = 2.0;
    static constexpr double screenRecordingFollowUpSeconds = 4.0;

    struct Hooks {
        // Test seam: runs an alert and answers its button (1000, 1001, …); the modal router's
        // when unset.
        std::function<int(const QuorlinAlert&)> runAlert;
        // Test seam: opens our help page of a privacy anchor; SystemSettingsLink's when unset.
        std::function<bool(const QString& anchor)> openHelp;
        // Test seam: shows a notice in a colour for some seconds; the transient toast when unset.
        std::function<void(const QString& text, const QColor& accent, double seconds)> showToast;
        // The screen the overlay goes to: the preferred one, else the recorded one (the drawing
        // tools and the recorder are built after these checks; the recording start-up sets it).
        // Unset, the overlay stays on the display it was on (the primary one at first).
        std::function<QScreen*()> webcamScreen;
        // Runs fn after the given seconds on the GUI thread (the application's scheduler); unset,
        // a single-shot timer.
        std::function<void(double seconds, std::function<void()> fn)> schedule;
        // The global input paths are set up afresh once input can be watched (the hot keys are
        // built after these checks; the recording start-up sets it). Unset, the keys keep the
        // paths they had until the next launch.
        std::function<void()> setupHotkeys;
        // The microphone check of recordings (built with them); true when recording may go on.
        // Unset, the field set-up leaves the microphone out (each recording still checks it as
        // it starts).
        std::function<bool(std::function<void()> retry)> ensureMicrophonePermission;
        // Test seam: makes the overlay window; with the platform's camera when unset.
        std::function<std::unique_ptr<WebcamPIPWindow>()> makeWebcamWindow;
        // Starts a new Quorlin and ends this one; false when it failed (the application entry's
        // relauncher, set by the recording start-up). Unset, the restart is logged as not
        // available and this Quorlin goes on.
        std::function<bool()> relaunch;
    };

    // The capture panel of `shell` goes before the field set-up.
    PermissionFlows(AppSettings& settings, ShellControls& shell, QObject* parent = nullptr);
    ~PermissionFlows() override;

    Hooks hooks;

    // Launch: records input access, or starts the poll that waits for it. No alert.
    void checkAccessibilityAtLaunch();
    // True when global input works; otherwise explains once per run (prompt) and polls.
    bool requestAccessibilityPermission(bool prompt);
    void startAccessibilityPolling();
    // One tick of the poll (the timer's; tests call it).
    void accessibilityPollTick();
    bool isPollingAccessibility() const { return accessibilityPollTimer_.isActive(); }
    void stopAccessibilityPolling() { accessibilityPollTimer_.stop(); }

    // True when the screen can be read now; otherwise re-probes once per run, later explains with
    // the caller's texts (once, until cleared).
    bool ensureScreenRecordingPermission(const QString& message, const QString& information) override;
    void presentScreenRecordingPermissionAlertIfNeeded(const QString& message, const QString& information);
    void presentScreenRecordingRestartAlertIfNeeded();
    // The activation step: settles the screen flags when Quorlin comes forward again.
    void applicationDidBecomeActive();

    // The overlay follows the webcam setting: on asks for the camera and shows the window (or
    // explains and switches the setting off); off stops the camera and hides the window.
    void applyWebcamState(bool enabled);
    void showWebcamWindow(QScreen* screen = nullptr);
    void presentCameraPermissionAlert(bool restricted);
    WebcamPIPWindow* webcamWindow() const { return webcamWindow_.get(); }
    // The overlay's reactions to the other webcam settings while it shows.
    void restartWebcamPreview(const std::optional<QString>& deviceUID);
    void moveWebcamToScreen(QScreen* screen);
    // Quit: the overlay's camera stops for good.
    void prepareForQuit();

    // Walks through the accesses in a fixed order and stops at the first missing one; all there:
    // the ready toast.
    void openFieldPermissionSetup();
    void relaunchApplication();

    // The run's screen-access flags (tests read them).
    bool isPresentingScreenRecordingPermissionAlert = false;
    bool suppressScreenRecordingPermissionAlert = false;
    bool didOpenScreenRecordingSettings = false;
    bool hasRequestedScreenRecordingPermissionThisLaunch = false;
    bool awaitingScreenRecordingPermissionRequestResult = false;
    bool isPresentingScreenRecordingRestartAlert = false;

    // The alerts, in the interface language.
    static QuorlinAlert accessibilityGuideAlert();
    static QuorlinAlert restartAlert();
    static QuorlinAlert cameraAlert(bool restricted);
    static QString permissionSetupMessage();
    static QString permissionSetupInformation();
    static QString noCameraText();
    static QString cameraFailedText(const QString& reason);

private:
    int runAlert(const QuorlinAlert& alert);
    void openHelp(const QString& anchor);
    void toast(const QString& message, const QColor& accent, double seconds);
    void schedule(double seconds, std::function<void()> fn);
    void markAttempted(const char* key);
    void clearScreenRecordingFlags();
    void showReadyToast();

    AppSettings& settings_;
    ShellControls& shell_;
    QTimer accessibilityPollTimer_;
    std::unique_ptr<WebcamPIPWindow> webcamWindow_;
};
