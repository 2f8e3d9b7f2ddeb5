#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include <QuorlinCore/Edition/QuorlinEdition.h>

class AppScheduler;
class AppSettings;
class ApplicationShell;
class ApplicationTeardown;
class CaptureStartup;
class DesktopEvents;
class HotkeyManager;
class HotkeyStartup;
class LectureStartup;
class LiveToolsStartup;
class PermissionFlows;
class PreferencesCommandHooks;
class PreferencesWindowHost;
class RecordingStartup;
class ReplayStartup;
class UpdateChecker;

// The launch sequence, in its fixed order: the modal routing, the icon, the access checks, the
// status item and capture panel with the commands they carry, the per-display windows, the key
// and pointer monitors, the bindings, the update checker, the recovery of unfinished sessions,
// the desktop's observers and the first showing of the capture panel. It also opens the
// preferences window the status menu and the capture panel ask for.
class ApplicationLaunch : public QObject {
    Q_OBJECT
public:
    // The "Ready!" bubble a few seconds after launch, only when the capture panel never came up.
    struct ReadyCheck {
        // The launch's capture panel has settled: shown once, or kept away (the bubble is then not
        // needed).
        bool hasPresentedInitialCapturePanel = false;
        // It settled without coming up: a window the user works in was shown first, or a capture
        // started (the panel hidden) before it came.
        bool initialCapturePanelStayedAway = false;
        // Tests: whether the capture panel is on screen now. Unset, the panel's host answers.
        std::function<bool()> isCapturePanelVisible;
        // Tests: replaces the bubble. Unset, the mascot says "Ready!" in the corner.
        std::function<void()> showReadyBubble;
    };

    ApplicationLaunch(AppSettings& settings, QuorlinEdition edition, HotkeyManager& hotkeyManager,
        UpdateChecker& updateChecker, AppScheduler& scheduler, ApplicationShell& shell, DesktopEvents& desktop,
        PermissionFlows& permissions, LiveToolsStartup& liveTools, CaptureStartup& capture, RecordingStartup& recording,
        HotkeyStartup& hotkeys, LectureStartup& lecture, ReplayStartup& replay, ApplicationTeardown& teardown,
        QObject* parent = nullptr);
    ~ApplicationLaunch() override;

    // Runs once; a second call does nothing.
    void run();
    // Tests: each step reports its name here.
    void setStepRecorder(std::function<void(const QString&)> recorder) { stepRecorder_ = std::move(recorder); }

    // Opens the preferences window (built on first use).
    void openPreferences();
    PreferencesWindowHost* preferences() const { return preferences_.get(); }

    ReadyCheck& readyCheck() { return readyCheck_; }

private:
    void step(const QString& name);
    void buildStatusItem();
    void buildCapturePanel();
    void checkReady();

    AppSettings& settings_;
    const QuorlinEdition edition_;
    HotkeyManager& hotkeyManager_;
    UpdateChecker& updateChecker_;
    AppScheduler& scheduler_;
    ApplicationShell& shell_;
    DesktopEvents& desktop_;
    PermissionFlows& permissions_;
    LiveToolsStartup& liveTools_;
    CaptureStartup& capture_;
    RecordingStartup& recording_;
    HotkeyStartup& hotkeys_;
    LectureStartup& lecture_;
    ReplayStartup& replay_;
    ApplicationTeardown& teardown_;
    std::function<void(const QString&)> stepRecorder_;
    std::unique_ptr<PreferencesWindowHost> preferences_;
    std::unique_ptr<PreferencesCommandHooks> preferencesCommands_;
    ReadyCheck readyCheck_;
    bool launched_ = false;
};
