#pragma once

#include <QObject>

#include <memory>

class AppScheduler;
class AppSettings;
class ApplicationShell;
class CaptureCommands;
class LectureStartup;
class LiveToolsStartup;
class PermissionFlows;
class RecentCapturesStore;
class RecordingStartup;
class ScreenshotEngine;

// Still capture: the capture commands (area, full display, window, scroll, OCR, pins, the editors)
// and the recent captures the capture panel's card lists. An area capture runs
// HotkeyDispatcher::dispatch → HotkeyCommands → CaptureCommands::captureScreenshotArea →
// AreaCaptureCommand (the drag in RegionSelectorPresenter's selector) → AreaScreenshot →
// ScreenshotEngine::captureRect (ScreenshotManager), which writes the file; the recents then note it.
class CaptureStartup : public QObject {
    Q_OBJECT
public:
    CaptureStartup(AppSettings& settings, LiveToolsStartup& liveTools, PermissionFlows& permissions,
        ApplicationShell& shell, AppScheduler& scheduler, QObject* parent = nullptr);
    ~CaptureStartup() override;

    void wire(RecordingStartup& recording, LectureStartup& lecture);

    CaptureCommands& captures() const { return *captures_; }
    RecentCapturesStore& recents() const { return *recents_; }

private:
    LiveToolsStartup& liveTools_;
    ApplicationShell& shell_;
    AppScheduler& scheduler_;
    std::unique_ptr<ScreenshotEngine> engine_;
    std::unique_ptr<CaptureCommands> captures_;
    std::unique_ptr<RecentCapturesStore> recents_;
};
