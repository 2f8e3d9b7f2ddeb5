#pragma once

#include <QObject>
#include <QPixmap>

#include <memory>

#include <QuorlinApp/Controller/ModeSurfaces.h>
#include <QuorlinApp/Controller/PendingCaptureTracker.h>
#include <QuorlinApp/Controller/SettingsSurfaces.h>

class AppScheduler;
class AppSettings;
class DisplayFrameSource;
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
class SystemHotkeys;

// The live screen tools: the per-display windows (overlay, drawing canvas, magnifier, lecture
// backdrop), the mode they show, the pointer and Escape handling, the drawing tool bars and the
// bindings that carry settings changes to them. Built first, since every other family draws on
// them; wire() then connects them to the families built after them. The mode controller and the
// settings bindings reach the windows of those families through this start-up (ModeSurfaces,
// SettingsSurfaces): each call goes to the family that owns the window, and does nothing before
// wire() gave it or after stopCallbacks().
class LiveToolsStartup : public QObject, private ModeSurfaces, private SettingsSurfaces {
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
    bool isRebuildingWindows() const override { return isRebuildingWindows_; }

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
    void wireModes();

    // ModeSurfaces.
    QScreen* selectedDrawingToolScreen() const override;
    void moveDrawingToolsToMouseScreen() override;
    void showDrawingToolbar(bool show) override;
    void showDrawingUtilityBar(bool show) override;
    QScreen* controlScreen() const override;
    QScreen* presenterScreen() const override;
    void applyLectureBackdropState(bool show) override;
    void setBackdropsPresentationOutput(bool output) override;
    void applyLiveMirrorState(OverlayMode mode) override;
    void applyPresentationPointerEffectState() override;
    void applyPresentationModeState(bool show, OverlayMode nextMode) override;
    void orderOutThumbnailOverlay() override;
    void updatePresentationMouseModePolling() override;
    void showRecordingHUD() override;
    void setModeContextHotkeysInstalled(bool installed) override;

    // SettingsSurfaces (the calls both share are above).
    int lectureDisplaySyncDepth() const override;
    void handleLectureDisplayRoleChange() override;
    void applyLectureBackdropState(bool show, std::optional<LectureTheme> themeOverride) override;
    void refreshBackdropsForPageChange() override;
    void refreshPresentationOutputState() override;
    void updatePresentationWindowMouseMode() override;
    void orderOutRecordingHUD() override;
    QScreen* activeRecordingScreen() const override;
    void repositionDrawingTools() override;
    void wireBindings();
    void wireDrawingChrome(RecordingStartup& recording, LectureStartup& lecture);
    // A display's picture without the live tools' own surfaces (overlays, halos, canvases, loupes),
    // for the spotlight and the canvas without a compositing manager; null where they cannot be
    // left out. While a recording keeps the live tools alone of our windows, the picture leaves out
    // our other windows too.
    QPixmap pictureUnderLiveTools(QScreen* screen);
    // A recording runs that keeps the lesson tools in its video and leaves our other windows out.
    bool recordingKeepsLiveToolsAlone() const;
    // The spotlights and canvases that show a picture of the display take it again.
    void retakePicturesUnderLiveTools();

    AppSettings& settings_;
    HotkeyManager& hotkeyManager_;
    PermissionFlows& permissions_;
    ApplicationShell& shell_;
    AppScheduler& scheduler_;
    // Set by wire(): the drawing windows show the lecture backdrop's picture under the ink, and
    // the mode reaches the windows of these families.
    LectureStartup* lecture_ = nullptr;
    RecordingStartup* recording_ = nullptr;
    HotkeyStartup* hotkeys_ = nullptr;

    // Made the first time it is needed.
    std::unique_ptr<DisplayFrameSource> screenPictures_;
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
    // The audience display went while the presentation ran on it: it runs again, as it was, when a
    // second display comes back, unless the presentation mode was left meanwhile.
    bool resumesPresentingOnReturn_ = false;
};
