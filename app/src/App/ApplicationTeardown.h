#pragma once

#include <QObject>

#include <functional>

class AppSettings;
class ApplicationShell;
class DesktopEvents;
class HotkeyManager;
class HotkeyStartup;
class LiveToolsStartup;
class PermissionFlows;
class RecordingStartup;
class ReplayStartup;
class UpdateChecker;

// The way out: Quit from the status menu or the capture panel, and the ordered teardown when the
// application is about to end (the lecture session saved first, then a merge or film still being
// made stopped with its scratch files, timers, recordings, the update checker, the key and pointer
// monitors and the desktop's observers).
class ApplicationTeardown : public QObject {
    Q_OBJECT
public:
    ApplicationTeardown(AppSettings& settings, HotkeyManager& hotkeyManager, UpdateChecker& updateChecker,
        ApplicationShell& shell, DesktopEvents& desktop, PermissionFlows& permissions, LiveToolsStartup& liveTools,
        RecordingStartup& recording, HotkeyStartup& hotkeys, ReplayStartup& replay, QObject* parent = nullptr);
    ~ApplicationTeardown() override;

    // Finishes a running recording or memo and reports it, then ends the application. A screen
    // recording still being finished is waited for with its progress shown; the teacher may leave
    // it for the next start, or not quit after all.
    void quitFromStatusMenu();
    // The ordered teardown; runs once, a second call does nothing.
    void run();
    // Tests: each step reports its name here.
    void setStepRecorder(std::function<void(const QString&)> recorder) { stepRecorder_ = std::move(recorder); }

signals:
    void quitRequested();

private:
    void step(const QString& name);
    // False when the teacher chose not to quit while a recording was being finished.
    bool finishRecordings(bool teacherAsked);

    AppSettings& settings_;
    HotkeyManager& hotkeyManager_;
    UpdateChecker& updateChecker_;
    ApplicationShell& shell_;
    DesktopEvents& desktop_;
    PermissionFlows& permissions_;
    LiveToolsStartup& liveTools_;
    RecordingStartup& recording_;
    HotkeyStartup& hotkeys_;
    ReplayStartup& replay_;
    std::function<void(const QString&)> stepRecorder_;
    bool terminated_ = false;
};
