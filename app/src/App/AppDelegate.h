#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

#include <QuorlinApp/Controller/PendingCaptureTracker.h>
#include <QuorlinCaptureKit/Recents/RecentCapturesStore.h>
#include <QuorlinCore/Edition/QuorlinEdition.h>
#include <QuorlinCore/Localization/QtStandardTranslations.h>

class SlidePanelPreferences;
class AppSettings;
class AppSettingsCapturePanelSettings;
class CaptureCommands;
class CapturePanelHost;
class DrawingChromeHost;
class DrawingToolDisplay;
class EscapeHandler;
class GlobalInputMonitor;
class HotkeyCommands;
class HotkeyDispatcher;
class HotkeyManager;
class HotkeyRegistry;
class LectureDisplayController;
class ModalRouting;
class ModeController;
class PerDisplayWindowSet;
class PermissionFlows;
class PointerBroadcaster;
class PointerOverlaySuppression;
class PreferencesCommandHooks;
class PresentationController;
class PreferencesWindowHost;
class RecordingCommands;
class VoiceMemoCommands;
class MicrophoneAccessCheck;
class WindowCommands;
class SettingsBindings;
class SlideDeckOpening;
class SystemHotkeys;
class SleepWatcher;
class StatusItemController;
class UpdateChecker;

// The one coordinator of the running application. It is made once by QuorlinApp and lives as long
// as the process: it builds the long-lived windows at launch, keeps the status handle alive,
// installs every way a command can arrive and turns each into work of the subsystem that does it.
// Everything runs on the GUI thread; deferred work holds the delegate weakly.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Runs fn after the given number of seconds on the GUI thread (tests replace it).
    using Scheduler = std::function<void(double seconds, std::function<void()> fn)>;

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

    // The launch sequence, in its fixed order; run once.
    void applicationDidFinishLaunching();
    // The ordered teardown; run once.
    void applicationWillTerminate();
    void applicationDidBecomeActive();
    void systemDidWake();
    // A change of the display set: rebuilds the per-display windows when any frame changed.
    void screensChanged();
    // Files handed to the application (command line, desktop, a second launch).
    void openFiles(const QStringList& files);
    // A second launch without files, or the desktop asking again.
    void applicationShouldHandleReopen();

    // Frames of the current screens, in Qt's screen order.
    static QList<QRect> currentScreenFrames();

    // Tests: each launch and teardown step reports its name here.
    void setStepRecorder(std::function<void(const QString&)> recorder) { stepRecorder_ = std::move(recorder); }
    void setScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }
    // Tests: the frames screensChanged() compares with (normally read from Qt).
    void setScreenFramesProvider(std::function<QList<QRect>()> provider) { screenFrames_ = std::move(provider); }

    // The application's one settings-and-live-state object, made first and kept to the end.
    AppSettings* settings() const { return settings_.get(); }
    QuorlinEdition productEdition() const { return productEdition_; }
    HotkeyManager& hotkeyManager() const { return *hotkeyManager_; }
    StatusItemController* statusItem() const { return statusItem_.get(); }
    CapturePanelHost* capturePanelHost() const { return capturePanelHost_.get(); }
    UpdateChecker* updateChecker() const { return updateChecker_.get(); }
    ModalRouting* modalRouting() const { return modalRouting_.get(); }

    // Modal state (set while an alert or file panel is up; display changes wait for its end).
    bool isPresentingModalFileDialog() const { return isPresentingModalFileDialog_; }
    void setPresentingModalFileDialog(bool presenting);
    bool pendingScreensChangedReplay() const { return pendingScreensChangedReplay_; }
    // Ends a modal state begun elsewhere: clears the flag and replays a held-back display change.
    void endModalState();

    // Opens the preferences window (built on first use).
    void openPreferences();
    PreferencesWindowHost* preferences() const { return preferences_.get(); }

    // Per-display windows (overlay, drawing, magnifier, backdrop), rebuilt on display changes.
    void rebuildWindows();
    int rebuildCount() const { return rebuildCount_; }
    bool isRebuildingWindows() const { return isRebuildingWindows_; }

    // Hotkeys: the registered actions, the system hot keys and key monitors, the manager's four
    // callbacks; then the manager starts. Runs again when needed (replacing everything).
    void setupHotkeys();

    // The live tools' collaborators.
    PerDisplayWindowSet& windowSet() const { return *windows_; }
    PointerOverlaySuppression& pointerOverlaySuppression() const { return *suppression_; }
    PendingCaptureTracker& pendingCaptures() { return pendingCaptures_; }
    PointerBroadcaster& pointerBroadcaster() const { return *pointer_; }
    EscapeHandler& escapeHandler() const { return *escape_; }
    ModeController& modeController() const { return *modes_; }
    DrawingToolDisplay& drawingToolDisplay() const { return *tools_; }
    HotkeyDispatcher& hotkeyDispatcher() const { return *dispatcher_; }
    HotkeyCommands& hotkeyCommands() const { return *commands_; }
    SystemHotkeys& systemHotkeys() const { return *systemHotkeys_; }
    SettingsBindings& settingsBindings() const { return *bindings_; }
    // The still-capture commands (area capture and what it shares).
    CaptureCommands& captureCommands() const { return *captures_; }
    // The recent captures the panel's recent card shows.
    RecentCapturesStore& recentCaptures() const { return *recents_; }
    // The screen recording commands and the one recorder.
    RecordingCommands& recordingCommands() const { return *recording_; }
    VoiceMemoCommands& voiceMemoCommands() const { return *voiceMemos_; }
    // Loading slide decks (open dialog, files handed to the application).
    SlideDeckOpening& slideDeckOpening() const { return *slideDecks_; }
    // The live-share, web-presentation and session replay windows.
    WindowCommands& windowCommands() const { return *windowCommands_; }
    DrawingChromeHost& drawingChrome() const { return *drawingChrome_; }
    // The lecture displays: roles, backdrops, the live mirror and the pointer effects.
    LectureDisplayController& lectureDisplays() const { return *lectureDisplays_; }
    // Presentation mode: the stage, its chrome panels and the presentation commands.
    PresentationController& presentation() const { return *presentation_; }
    // The access checks, their alerts, the webcam overlay and relaunching.
    PermissionFlows& permissionFlows() const { return *permissions_; }

    // The capture panel has been shown once (the "Ready!" bubble is then not needed).
    bool hasPresentedInitialCapturePanel = false;
    // Whether the capture panel is on screen now (tests; by default the panel's host answers).
    std::function<bool()> isCapturePanelVisible;
    // Shows the "Ready!" mascot bubble (tests replace it).
    std::function<void()> showReadyBubble;

signals:
    void quitRequested();

private:
    void step(const QString& name);
    void schedule(double seconds, std::function<void()> fn);
    void installObservers();
    void readyCheck();
    void quitFromStatusMenu();
    void setupCapturePanelHost();
    void makeLiveTools(HotkeyRegistry& registry);
    void wireModeHooks();
    void wireCommandHooks();
    void wireBindingHooks();
    void wireCaptureHooks();
    void wireRecordingHooks();
    void wireSlideDeckHooks();
    void wireDrawingChromeHooks();
    void wireLectureDisplayHooks();
    void wirePresentationHooks();
    void wirePermissionHooks();
    bool ensureScreenRecordingPermission(const QString& message, const QString& information);
    void showToast(const QString& text);

    // Made first, in this order.
    std::unique_ptr<AppSettings> settings_;
    // Qt's own texts in the interface language, following it.
    std::unique_ptr<QtStandardTranslations> qtTranslations_;
    const QuorlinEdition productEdition_;
    std::unique_ptr<HotkeyManager> hotkeyManager_;

    std::function<void(const QString&)> stepRecorder_;
    Scheduler scheduler_;
    std::function<QList<QRect>()> screenFrames_;

    std::unique_ptr<UpdateChecker> updateChecker_;
    // The slide panel's remembered choices, loaded once for the whole run.
    std::unique_ptr<SlidePanelPreferences> slidePanelPreferences_;
    std::unique_ptr<ModalRouting> modalRouting_;
    std::unique_ptr<StatusItemController> statusItem_;
    std::unique_ptr<AppSettingsCapturePanelSettings> panelSettings_;
    std::unique_ptr<CapturePanelHost> capturePanelHost_;
    std::unique_ptr<PreferencesWindowHost> preferences_;
    std::unique_ptr<PreferencesCommandHooks> preferencesCommands_;
    std::unique_ptr<SleepWatcher> sleepWatcher_;

    std::unique_ptr<PerDisplayWindowSet> windows_;
    std::unique_ptr<PointerOverlaySuppression> suppression_;
    PendingCaptureTracker pendingCaptures_;
    std::unique_ptr<PointerBroadcaster> pointer_;
    std::unique_ptr<EscapeHandler> escape_;
    std::unique_ptr<ModeController> modes_;
    std::unique_ptr<DrawingToolDisplay> tools_;
    std::unique_ptr<HotkeyDispatcher> dispatcher_;
    std::unique_ptr<HotkeyCommands> commands_;
    std::unique_ptr<SystemHotkeys> systemHotkeys_;
    std::unique_ptr<SettingsBindings> bindings_;
    std::unique_ptr<CaptureCommands> captures_;
    std::unique_ptr<RecentCapturesStore> recents_;
    // The one microphone check, before screen recordings and voice memos alike.
    std::unique_ptr<MicrophoneAccessCheck> microphoneCheck_;
    std::unique_ptr<RecordingCommands> recording_;
    std::unique_ptr<VoiceMemoCommands> voiceMemos_;
    std::unique_ptr<SlideDeckOpening> slideDecks_;
    std::unique_ptr<WindowCommands> windowCommands_;
    std::unique_ptr<DrawingChromeHost> drawingChrome_;
    std::unique_ptr<LectureDisplayController> lectureDisplays_;
    std::unique_ptr<PresentationController> presentation_;
    std::unique_ptr<PermissionFlows> permissions_;
    QList<QMetaObject::Connection> hotkeyCallbacks_;
    bool isRebuildingWindows_ = false;
    QList<QRect> lastScreenFrames_;
    bool isPresentingModalFileDialog_ = false;
    bool pendingScreensChangedReplay_ = false;
    bool screensChangedQueued_ = false;
    bool launched_ = false;
    bool terminated_ = false;
    int rebuildCount_ = 0;
};
