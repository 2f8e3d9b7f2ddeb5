#pragma once

#include <QList>
#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

class AppScheduler;
class ApplicationShell;
class HotkeyManager;
class LiveToolsStartup;
class PermissionFlows;
class RecordingCommands;
class SleepWatcher;

// What the desktop tells the running application: displays added, removed or moved (the
// per-display windows are built again when a frame changed), the application made active, the
// system woken. A display change that arrives while an alert or file dialog is up waits for its end.
class DesktopEvents : public QObject {
    Q_OBJECT
public:
    DesktopEvents(HotkeyManager& hotkeyManager, LiveToolsStartup& liveTools, RecordingCommands& recording,
        PermissionFlows& permissions, ApplicationShell& shell, AppScheduler& scheduler, QObject* parent = nullptr);
    ~DesktopEvents() override;

    // Frames of the current screens, in Qt's screen order.
    static QList<QRect> currentScreenFrames();
    // Tests: the frames screensChanged() compares with. Unset, they are read from Qt.
    void setScreenFramesProvider(std::function<QList<QRect>()> provider) { screenFrames_ = std::move(provider); }

    // The frames a later change is compared with (at launch).
    void recordScreenFrames();
    // Qt's and the display service's display changes, activation and wake.
    void installObservers();
    // The teardown began: the input watch is not started again from here on.
    void beginTermination() { terminating_ = true; }
    // The teardown: no desktop event reaches the application any more.
    void removeObservers();

    void applicationDidBecomeActive();
    void systemDidWake();
    void screensChanged();

    // Modal state (set while an alert or file panel is up; display changes wait for its end).
    bool isPresentingModalFileDialog() const { return isPresentingModalFileDialog_; }
    void setPresentingModalFileDialog(bool presenting) { isPresentingModalFileDialog_ = presenting; }
    bool pendingScreensChangedReplay() const { return pendingScreensChangedReplay_; }
    // Ends a modal state begun elsewhere: clears the flag and replays a held-back display change.
    void endModalState();

private:
    void restartInputWatchIfUnhealthy();

    HotkeyManager& hotkeyManager_;
    LiveToolsStartup& liveTools_;
    RecordingCommands& recording_;
    PermissionFlows& permissions_;
    ApplicationShell& shell_;
    AppScheduler& scheduler_;
    std::function<QList<QRect>()> screenFrames_ = &DesktopEvents::currentScreenFrames;
    std::unique_ptr<SleepWatcher> sleepWatcher_;
    QList<QRect> lastScreenFrames_;
    bool isPresentingModalFileDialog_ = false;
    bool pendingScreensChangedReplay_ = false;
    bool screensChangedQueued_ = false;
    bool terminating_ = false;
};
