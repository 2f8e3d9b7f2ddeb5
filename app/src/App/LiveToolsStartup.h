#pragma once

#include <QObject>

#include <memory>

#include <QuorlinApp/Controller/PendingCaptureTracker.h>

class AppScheduler;
class AppSettings;
class ApplicationShell;
class DrawingChromeHost;
class DrawingToolDisplay;
class EscapeHandler;
class HotkeyManager;
class HotkeyStartup;
class LectureStartup;
class ModeController;
class PerDisplayWindowSet;
class PermissionFlows;
class PointerBroadcaster;
class PointerOverlaySuppression;
class RecordingStartup;
class SettingsBindings;

// The live screen tools: the per-display windows (overlay, drawing canvas, magnifier, lecture
// backdrop), the mode they show, the pointer and Escape handling, the drawing tool bars and the
// bindings that carry settings changes to them. Built first, since every other family draws on
// them; wire() then connects them to the families built after them.
class LiveToolsStartup : public QObject {
    Q_OBJECT
public:
    LiveToolsStartup(AppSettings& settings, HotkeyManager& hotkeyManager, PermissionFlows& permissions,
        ApplicationShell& shell, AppScheduler& scheduler, QObject* parent = nullptr);
    // Releases the tools in the order that keeps every pointer they hold alive.
    ~LiveToolsStartup() override;

    void wire(HotkeyStartup& hotkeys, RecordingStartup& recording, LectureStartup& lecture);
    // Before the other families go: nothing they release calls back into the tools.
    void stopCallbacks();

    // The per-display windows built again for the current displays, the lecture display roles
    // resolved for them and the mode shown on them again.
    void rebuildWindows();
    int rebuildCount() const { return rebuildCount_; }
    bool isRebuildingWindows() const { return isRebuildingWindows_; }

    PerDisplayWindowSet& windows() const { return *windows_; }
    PointerOverlaySuppression& suppression() const { return *suppression_; }
    PendingCaptureTracker& pendingCaptures() { return pendingCaptures_; }
    PointerBroadcaster& pointer() const { return *pointer_; }
    EscapeHandler& escape() const { return *escape_; }
    ModeController& modes() const { return *modes_; }
    DrawingToolDisplay& tools() const { return *tools_; }
    SettingsBindings& bindings() const { return *bindings_; }
    DrawingChromeHost& drawingChrome() const { return *drawingChrome_; }

private:
    void wireModes(HotkeyStartup& hotkeys, RecordingStartup& recording, LectureStartup& lecture);
    void wireBindings(RecordingStartup& recording, LectureStartup& lecture);
    void wireDrawingChrome(RecordingStartup& recording, LectureStartup& lecture);

    AppSettings& settings_;
    HotkeyManager& hotkeyManager_;
    PermissionFlows& permissions_;
    ApplicationShell& shell_;
    AppScheduler& scheduler_;
    // Set by wire(): the drawing windows show the lecture backdrop's picture under the ink.
    LectureStartup* lecture_ = nullptr;

    std::unique_ptr<PerDisplayWindowSet> windows_;
    std::unique_ptr<PointerOverlaySuppression> suppression_;
    PendingCaptureTracker pendingCaptures_;
    std::unique_ptr<PointerBroadcaster> pointer_;
    std::unique_ptr<EscapeHandler> escape_;
    std::unique_ptr<ModeController> modes_;
    std::unique_ptr<DrawingToolDisplay> tools_;
    std::unique_ptr<SettingsBindings> bindings_;
    std::unique_ptr<DrawingChromeHost> drawingChrome_;
    bool isRebuildingWindows_ = false;
    int rebuildCount_ = 0;
};
