#pragma once

#include <QuorlinApp/App/AppScheduler.h>
#include <QuorlinApp/CapturePanel/CapturePanelActions.h>
#include <QuorlinApp/CapturePanel/CapturePanelPlacement.h>
#include <QuorlinApp/CapturePanel/CapturePanelView.h>
#include <QuorlinApp/CapturePanel/CapturePanelWindow.h>
#include <QuorlinCaptureKit/Recents/RecentCapturesStore.h>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CapturePanelSettings;
class QScreen;
class GlobalInputMonitor;
class StatusItemController;
class UpdateChecker;

// The application's side of the capture panel: it creates the panel window once, hands the panel
// view its command closures, sizes the panel to the screen, hangs it under the status handle,
// shows and hides it, dismisses it on a click elsewhere after a short grace period, snaps it back
// under the handle when it comes to rest near its place, and tries to show it right after launch
// and when the application is opened again. Main thread only.
class CapturePanelHost : public QObject {
    Q_OBJECT
public:
    // Runs fn after the given seconds on the main thread (tests collect and run them by hand).
    using Scheduler = std::function<void(double seconds, std::function<void()> fn)>;
    // Starts watching mouse-downs anywhere on the desktop; the returned function stops watching.
    using MouseDownWatcher = std::function<std::function<void()>(std::function<void(const QPoint&)> onMouseDown)>;

    // The delays of the launch attempts, in seconds after scheduling.
    static const QList<double>& initialPresentationDelays();
    static constexpr double statusItemGracePeriod = 0.15;
    static constexpr double anchoredGracePeriod = 1.0;
    static constexpr double magnetSnapDelay = 0.12;
    static constexpr double magnetSnapDistance = 160;
    static constexpr double contextMenuDelay = 0.05;
    static constexpr const char* excalidrawAddress = "https://excalidraw.com/";

    // The controller's commands behind the panel's buttons. A command left empty is not built yet:
    // its button logs a line and does nothing.
    struct Commands {
        std::function<void()> captureScreenshotArea;
        std::function<void()> captureScreenshotFullFromPanel;
        std::function<void()> captureScreenshotWindowFromPanel;
        std::function<void()> captureScrollArea;
        std::function<void(bool chooseScreenForFullRecording)> toggleRecording;
        // Pauses a running screen recording, or resumes a paused one; nothing when none runs.
        std::function<void()> togglePauseScreenRecording;
        std::function<void()> toggleVoiceRecordingFromPanel;
        std::function<void()> togglePauseVoiceRecordingFromPanel;
        std::function<void(OverlayMode)> toggleMode;
        std::function<void()> toggleKeyClickBundle;
        std::function<void(bool startDrawingMode, bool startPresentation)> openSlideDeck;
        std::function<void()> toggleLecturePresentationFromPanel;
        std::function<void()> toggleLiveShareWindow;
        std::function<void()> openWebPresentationFromPanel;
        std::function<void()> openPreferences;
        std::function<void()> openFieldPermissionSetup;
        std::function<void()> terminate;
        std::function<void(const QString& path)> runOCR;
        std::function<void(const QString& path)> pinImage;
        std::function<void(const QString& path, bool sourceIsTemporary)> openAnnotationEditor;
        std::function<void(const QString& path)> openTrim;
        std::function<bool(const QUrl& url)> openURL;
        // Rescans the recent captures (each show, and when the panel appears).
        std::function<void()> refreshRecents;
    };

    // What the host needs of the status handle.
    struct StatusItem {
        // Rebuilds the handle when it is gone.
        std::function<void()> ensureAttached;
        // The handle's rectangle, or one made up near the right end of the top of the given screen;
        // an empty rectangle only when there is no screen.
        std::function<QRect(QScreen* preferredScreen)> anchorRect;
        // The handle's own rectangle when it is known, else an empty one.
        std::function<QRect()> handleRect;
        std::function<void()> showContextMenu;
    };
    static StatusItem statusItemOf(StatusItemController& controller);

    // The update checker (may be null) decides the header's Update pill.
    CapturePanelHost(CapturePanelSettings& settings, StatusItem statusItem, Commands commands,
        UpdateChecker* updateChecker = nullptr, QObject* parent = nullptr);
    ~CapturePanelHost() override;

    // Tests: replace the timers and the desktop-wide mouse watch (normally the platform's global
    // input monitor, running while the panel is shown).
    void setScheduler(Scheduler scheduler) { scheduler_.setScheduler(std::move(scheduler)); }
    void setMouseDownWatcher(MouseDownWatcher watcher) { mouseDownWatcher_ = std::move(watcher); }
    // The recent captures the panel shows; set before the panel is first shown.
    void setRecentCaptures(RecentCapturesStore* store) { recents_ = store; }

    bool showCapturePanel(bool bringAppForward, bool anchorToStatusItem, std::optional<QRect> anchorRectOnScreen);
    void hideCapturePanel();
    // The status handle's click: hides a visible panel (or moves it under a handle that moved),
    // shows a hidden one.
    void toggleCapturePanel(std::optional<QRect> anchorRectOnScreen);
    // Six attempts to show the panel under the handle after launch; the first that finds or shows
    // the panel ends them, and so does hiding it (a command of the user's) before any did.
    void scheduleInitialCapturePanelPresentation();
    // The application was opened again (a second launch, the desktop): shows the panel.
    bool applicationShouldHandleReopen();

    // The panel's origin below an anchor on the current screens.
    QPoint capturePanelOrigin(const QRect& anchor) const;
    // The screen under the pointer, else the handle's screen, else the primary one, else the first.
    QScreen* preferredStatusIconScreenForUserLaunch() const;

    // Stops watching for clicks outside the panel (at termination).
    void removePanelDismissMonitor();
    // A mouse-down at a global position, as the dismiss watch reports it.
    void handleDismissMouseDown(const QPoint& globalPosition);
    // The panel moved (the window reports it): schedules the snap back.
    void scheduleCapturePanelMagnetSnap();
    void moveCapturePanel(const QPoint& origin);

    bool isCapturePanelVisible() const;
    bool hasPresentedInitialCapturePanel() const { return hasPresentedInitialCapturePanel_; }
    // The launch's panel settled without coming up: a window the user works in was shown first, or
    // the user moved on (a capture started, the panel hidden) before it came.
    bool initialCapturePanelStayedAway() const { return initialCapturePanelStayedAway_; }
    std::optional<QRect> lastCapturePanelAnchorRectOnScreen() const { return lastAnchor_; }
    std::optional<double> panelDismissNotBefore() const { return panelDismissNotBefore_; }
    bool isDismissMonitorInstalled() const { return static_cast<bool>(stopGlobalWatch_) || localWatch_; }
    CapturePanelWindow* capturePanel() const { return window_; }
    CapturePanelView* capturePanelView() const { return view_; }
    // The closures handed to the view.
    const CapturePanelActions& panelActions() const { return actions_; }

signals:
    // The launch's panel showed, or will not any more (the user hid it or started a command first).
    void initialCapturePanelPresented();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createPanel();
    // The launch's panel showed, or will not come any more: its attempts stop.
    void settleInitialPresentation(bool stayedAway);
    CapturePanelActions makeActions();
    void schedule(double seconds, std::function<void()> fn);
    void installPanelDismissMonitor(double gracePeriod);
    std::function<void()> watchDesktopMouseDowns(std::function<void(const QPoint&)> onMouseDown);
    void runInitialPresentationAttempt(const QString& screenName);
    void resizePanel(int height);
    QList<CapturePanelPlacement::Screen> screens() const;

    CapturePanelSettings& settings_;
    StatusItem statusItem_;
    Commands commands_;
    QPointer<UpdateChecker> updateChecker_;
    CapturePanelActions actions_;
    AppScheduler scheduler_;
    MouseDownWatcher mouseDownWatcher_;
    QPointer<RecentCapturesStore> recents_;

    QPointer<CapturePanelWindow> window_;
    QPointer<CapturePanelView> view_;
    std::function<void()> stopGlobalWatch_;
    std::unique_ptr<GlobalInputMonitor> globalMonitor_;
    // Without a desktop-wide watch, the panel losing activation stands for a click elsewhere.
    bool deactivationWatch_ = false;
    bool localWatch_ = false;
    std::optional<double> panelDismissNotBefore_;
    // Counts dismiss-monitor installs, so that a dismissing hide queued before a newer show does
    // not hide the panel that show put up.
    quint64 dismissGeneration_ = 0;
    quint64 snapGeneration_ = 0;
    static constexpr int maximumSnapsPerShow = 3;
    int snapsSinceShow_ = 0;
    bool snapPending_ = false;
    std::optional<QRect> lastAnchor_;
    bool isPositioningCapturePanel_ = false;
    bool hasPresentedInitialCapturePanel_ = false;
    bool initialCapturePanelStayedAway_ = false;
};
