#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

#include <QuorlinApp/App/AppScheduler.h>
#include <QuorlinApp/App/ApplicationLaunch.h>
#include <QuorlinApp/Controller/PendingCaptureTracker.h>
#include <QuorlinCaptureKit/Recents/RecentCapturesStore.h>
#include <QuorlinCore/Edition/QuorlinEdition.h>
#include <QuorlinCore/Localization/QtStandardTranslations.h>

class SlidePanelPreferences;
class AppSettings;
class ApplicationShell;
class ApplicationTeardown;
class CaptureCommands;
class CapturePanelHost;
class CaptureStartup;
class DesktopEvents;
class DrawingChromeHost;
class DrawingToolDisplay;
class EscapeHandler;
class GlobalInputMonitor;
class HotkeyCommands;
class HotkeyDispatcher;
class HotkeyManager;
class HotkeyRegistry;
class HotkeyStartup;
class LectureDisplayController;
class LectureStartup;
class LiveToolsStartup;
class ModalRouting;
class ModeController;
class PerDisplayWindowSet;
class PermissionFlows;
class PointerBroadcaster;
class PointerOverlaySuppression;
class PresentationController;
class PreferencesWindowHost;
class RecordingCommands;
class RecordingStartup;
class ReplayStartup;
class VoiceMemoCommands;
class WindowCommands;
class SettingsBindings;
class SlideDeckOpening;
class SystemHotkeys;
class StatusItemController;
class UpdateChecker;

// The owner of the running application. QuorlinApp makes it once and it lives as long as the
// process. Its constructor builds each family of tools, top to bottom, and connects each to the
// families built after it; the launch, the desktop's events and the teardown are objects of their
// own that it calls. Everything runs on the GUI thread; deferred work is dropped once it is gone.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    using Scheduler = AppScheduler::Scheduler;

    // What the delegate takes from outside instead of making it (tests).
    struct Environment {
        // The hotkey manager's view of the desktop's input (the platform's monitor when empty).
        std::function<std::unique_ptr<GlobalInputMonitor>()> makeInputMonitor;
        // The registry of named actions (the shared one when null).
        HotkeyRegistry* hotkeyRegistry = nullptr;
    };

    explicit AppDelegate(QObject* parent = nullptr);
    explicit AppDelegate(Environment environment, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence, in its fixed order (ApplicationLaunch); run once.
    void applicationDidFinishLaunching();
    // The ordered teardown (ApplicationTeardown); run once.
    void applicationWillTerminate();
    void applicationDidBecomeActive();
    void systemDidWake();
    // A change of the display set: rebuilds the per-display windows when any frame changed.
    void screensChanged();
    // Files handed to the application (command line, desktop, a second launch).
    void openFiles(const QStringList& files);
    // A second launch without files, or the desktop asking again.
    void applicationShouldHandleReopen();

    // Tests: each launch and teardown step reports its name here.
    void setStepRecorder(std::function<void(const QString&)> recorder);
    void setScheduler(Scheduler scheduler) { scheduler_->setScheduler(std::move(scheduler)); }
    // Tests: the frames screensChanged() compares with (normally read from Qt).
    void setScreenFramesProvider(std::function<QList<QRect>()> provider);

    // The application's one settings-and-live-state object, made first and kept to the end.
    AppSettings* settings() const { return settings_.get(); }
    QuorlinEdition productEdition() const { return productEdition_; }
    HotkeyManager& hotkeyManager() const { return *hotkeyManager_; }
    StatusItemController* statusItem() const;
    CapturePanelHost* capturePanelHost() const;
    UpdateChecker* updateChecker() const { return updateChecker_.get(); }
    ModalRouting* modalRouting() const;

    // Modal state (set while an alert or file panel is up; display changes wait for its end).
    bool isPresentingModalFileDialog() const;
    void setPresentingModalFileDialog(bool presenting);
    bool pendingScreensChangedReplay() const;
    // Ends a modal state begun elsewhere: clears the flag and replays a held-back display change.
    void endModalState();

    // Opens the preferences window (built on first use).
    void openPreferences();
    PreferencesWindowHost* preferences() const;

    // Per-display windows (overlay, drawing, magnifier, backdrop), rebuilt on display changes.
    void rebuildWindows();
    int rebuildCount() const;
    bool isRebuildingWindows() const;

    // Hotkeys: the registered actions, the system hot keys and key monitors, the manager's four
    // callbacks; then the manager starts. Runs again when needed (replacing everything).
    void setupHotkeys();

    // The families, each built and connected in one place.
    LiveToolsStartup& liveTools() const { return *liveTools_; }
    CaptureStartup& capture() const { return *capture_; }
    RecordingStartup& recording() const { return *recording_; }
    HotkeyStartup& hotkeys() const { return *hotkeys_; }
    LectureStartup& lecture() const { return *lecture_; }
    ReplayStartup& replay() const { return *replay_; }

    // The live tools' collaborators.
    PerDisplayWindowSet& windowSet() const;
    PointerOverlaySuppression& pointerOverlaySuppression() const;
    PendingCaptureTracker& pendingCaptures();
    PointerBroadcaster& pointerBroadcaster() const;
    EscapeHandler& escapeHandler() const;
    ModeController& modeController() const;
    DrawingToolDisplay& drawingToolDisplay() const;
    HotkeyDispatcher& hotkeyDispatcher() const;
    HotkeyCommands& hotkeyCommands() const;
    SystemHotkeys& systemHotkeys() const;
    SettingsBindings& settingsBindings() const;
    // The still-capture commands (area capture and what it shares).
    CaptureCommands& captureCommands() const;
    // The recent captures the panel's recent card shows.
    RecentCapturesStore& recentCaptures() const;
    // The screen recording commands and the one recorder.
    RecordingCommands& recordingCommands() const;
    VoiceMemoCommands& voiceMemoCommands() const;
    // Loading slide decks (open dialog, files handed to the application).
    SlideDeckOpening& slideDeckOpening() const;
    // The live-share, web-presentation and session replay windows.
    WindowCommands& windowCommands() const;
    DrawingChromeHost& drawingChrome() const;
    // The lecture displays: roles, backdrops, the live mirror and the pointer effects.
    LectureDisplayController& lectureDisplays() const;
    // Presentation mode: the stage, its chrome panels and the presentation commands.
    PresentationController& presentation() const;
    // The access checks, their alerts, the webcam overlay and relaunching.
    PermissionFlows& permissionFlows() const { return *permissions_; }

    // The "Ready!" bubble after launch (tests replace what it asks and shows).
    ApplicationLaunch::ReadyCheck& readyCheck() { return launch_->readyCheck(); }

signals:
    void quitRequested();

private:
    // Made first, in this order.
    std::unique_ptr<AppSettings> settings_;
    // Qt's own texts in the interface language, following it.
    std::unique_ptr<QtStandardTranslations> qtTranslations_;
    const QuorlinEdition productEdition_;
    std::unique_ptr<HotkeyManager> hotkeyManager_;
    std::unique_ptr<UpdateChecker> updateChecker_;
    // The slide panel's remembered choices, loaded once for the whole run.
    std::unique_ptr<SlidePanelPreferences> slidePanelPreferences_;
    std::unique_ptr<AppScheduler> scheduler_;
    std::unique_ptr<ApplicationShell> shell_;

    // The families, in the order they are built (and the reverse of the order they go).
    std::unique_ptr<PermissionFlows> permissions_;
    std::unique_ptr<LiveToolsStartup> liveTools_;
    std::unique_ptr<CaptureStartup> capture_;
    std::unique_ptr<RecordingStartup> recording_;
    std::unique_ptr<LectureStartup> lecture_;
    std::unique_ptr<HotkeyStartup> hotkeys_;
    std::unique_ptr<ReplayStartup> replay_;

    std::unique_ptr<DesktopEvents> desktop_;
    std::unique_ptr<ApplicationTeardown> teardown_;
    std::unique_ptr<ApplicationLaunch> launch_;
};
