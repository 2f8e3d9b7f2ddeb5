#pragma once

#include <QuorlinCore/Overlay/OverlayMode.h>

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AppSettings;
class DrawingWindow;
class EscapeHandler;
class HotkeyManager;
class PerDisplayWindowSet;
class PointerBroadcaster;
class PointerOverlaySuppression;
class QScreen;
class QWidget;
class ScreenAccessCheck;

// The one exclusive overlay mode of the live tools and what follows from it. Commands only write
// the settings' `mode` (toggleMode or directly); the mode binding then runs modeDidChange(), which
// applies the mode: every per-display window family, the drawing tool bars, the hotkey manager's
// routing flags, the polling timers and the automatic lecture session are brought into line
// with it. Whatever the mode depends on re-applies it with applyMode(settings.mode()).
//
// The surfaces of subsystems that come later (presentation stage, backdrops, live mirroring,
// recording HUD, tool bars, session recorder) are reached through Hooks; an empty hook is skipped.
// GUI thread only.
class ModeController : public QObject {
    Q_OBJECT
public:
    // What one drawing window does in a mode.
    struct DrawingWindowState {
        bool active = false;
        bool receivesInput = false;
        bool presentationOutput = false;
        double opacity = 1.0;
        bool operator==(const DrawingWindowState&) const = default;
    };

    struct Hooks {
        std::function<bool()> isAccessibilityGranted;
        std::function<void(bool prompt)> requestAccessibilityPermission;
        std::function<void()> hideCapturePanel;
        // The drawing tools follow the pointer to its display.
        std::function<void()> moveDrawingToolsToMouseScreen;
        // The screen the drawing tools sit on (none only without screens).
        std::function<QScreen*()> selectedDrawingToolScreen;
        std::function<QScreen*()> controlScreen;
        std::function<QScreen*()> presenterScreen;
        std::function<void()> ensureStatusItemAttached;
        std::function<void()> scheduleStatusItemReconciliation;
        std::function<void()> updateStatusIcon;
        // The presentation stage and its chrome are built and shown, or taken down.
        std::function<void(bool show, OverlayMode nextMode)> applyPresentationModeState;
        std::function<void(OverlayMode)> applyLiveMirrorState;
        std::function<void(bool show)> applyLectureBackdropState;
        std::function<void(bool output)> setBackdropsPresentationOutput;
        std::function<void()> applyPresentationPointerEffectState;
        std::function<void()> showRecordingHUD;
        // The drawing tool palette and the drawing control bar (shown on the tool display).
        std::function<void(bool show)> showDrawingToolbar;
        std::function<void(bool show)> showDrawingUtilityBar;
        // The system hot keys of the drawing and presentation modes.
        std::function<void(bool installed)> setModeContextHotkeysInstalled;
        std::function<void()> orderOutThumbnailOverlay;
        // A region selection or a capture countdown is open (Escape would drop it).
        std::function<bool()> hasPendingCapturePreparation;
        // Makes a window the key window, also when another application is active.
        std::function<void(QWidget* window)> activateWindow;
        std::function<void()> updatePresentationMouseModePolling;
        // The automatic lecture session.
        std::function<bool()> isSessionRecording;
        std::function<void()> startAutomaticSession;
        std::function<void()> stopAutomaticSession;
        // Runs on the next turn of the event loop.
        std::function<void(std::function<void()>)> defer;
    };

    // `screenAccess` is asked before zoom starts; a refusal keeps zoom off.
    ModeController(AppSettings& settings, PerDisplayWindowSet& windows, PointerOverlaySuppression& suppression,
        HotkeyManager& hotkeys, PointerBroadcaster& pointer, EscapeHandler& escape, ScreenAccessCheck& screenAccess,
        QObject* parent = nullptr);

    Hooks hooks;

    // Switches to the target, or back to none when it is already on.
    void toggleMode(OverlayMode target);
    // The mode binding: applies a new mode, or refuses zoom without screen-capture access and
    // puts the last applied mode back.
    void modeDidChange(OverlayMode mode);
    OverlayMode lastAppliedMode() const { return lastAppliedMode_; }
    bool isReconcilingModeChange() const { return isReconcilingModeChange_; }

    void applyMode(OverlayMode mode);
    // The cursor halo, click effects and key display together: any on turns all off, all off
    // turns all on.
    void toggleKeyClickBundle();

    // The hotkey manager's flags from the mode: pass-through, draw, presentation, and whether
    // Escape has something to end.
    void refreshDrawingInputRouting();
    bool isToolHotkeyPassthroughActive() const;
    bool isDrawingPointerPassthroughActive() const;
    // Whether Escape (exitMode) has something to end now.
    bool exitModeAvailable() const;

    void applyDrawingWindowState(OverlayMode mode);
    static DrawingWindowState drawingWindowState(OverlayMode mode, std::optional<quint32> inputDisplay,
        std::optional<quint32> outputDisplay, quint32 windowDisplay);
    std::optional<quint32> drawingInputDisplay() const;
    std::optional<quint32> drawingOutputDisplay() const;

    void applyDrawingToolbarState(bool show);
    void applyDrawingUtilityBarState(bool show);
    // The drawing tool bar shows in draw unless the tools are minimized or the pointer passes
    // through; the control bar shows exactly in draw; the mode-context hot keys live in draw and
    // presentation.
    void applyLectureToolChromeState(OverlayMode mode);
    bool drawingToolbarShown() const { return drawingToolbarShown_; }
    bool drawingUtilityBarShown() const { return drawingUtilityBarShown_; }
    bool drawingUtilityBarOwnsRecordingControls() const;

    // Makes the drawing window of the tool display key (draw mode without pass-through only).
    void focusDrawingInputWindow();
    DrawingWindow* controlDrawingWindow() const;

    // The three polling timers: magnifier cursor, Escape poll, presentation pointer.
    void updatePollingTimers(OverlayMode mode);

    // Whether the automatic lecture session runs now (as far as the hooks tell).
    void applyAutomaticSession(OverlayMode mode);

private:
    // Asks the screen-access check with the magnifier's texts; false keeps zoom off.
    bool hasZoomAccess();

    AppSettings& settings_;
    PerDisplayWindowSet& windows_;
    PointerOverlaySuppression& suppression_;
    HotkeyManager& hotkeys_;
    PointerBroadcaster& pointer_;
    EscapeHandler& escape_;
    ScreenAccessCheck& screenAccess_;
    OverlayMode lastAppliedMode_ = OverlayMode::none;
    bool isReconcilingModeChange_ = false;
    bool drawingToolbarShown_ = false;
    bool drawingUtilityBarShown_ = false;
};
