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
class ModeSurfaces;
class PendingCaptureTracker;
class PerDisplayWindowSet;
class PermissionFlows;
class PointerBroadcaster;
class PointerOverlaySuppression;
class QScreen;
class QWidget;
class ShellControls;

// The one exclusive overlay mode of the live tools and what follows from it. Commands only write
// the settings' `mode` (toggleMode or directly); the mode binding then runs modeDidChange(), which
// applies the mode: every per-display window family, the drawing tool bars, the hotkey manager's
// routing flags, the polling timers and the automatic lecture session are brought into line
// with it. Whatever the mode depends on re-applies it with applyMode(settings.mode()).
//
// The surfaces of the families built later (presentation stage, backdrops, live mirroring,
// recording HUD, tool bars, mode keys) are reached through ModeSurfaces, the capture panel and
// the status item through ShellControls. GUI thread only.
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
        // Test seam: whether the input extensions let the halo, clicks and keys be seen; the
        // platform's permission service when unset.
        std::function<bool()> isAccessibilityGranted;
        // Test seam: makes a window the key window, also when another application is active; the
        // window stacker's hand-over to a tool surface when unset (a window the teacher works in
        // keeps the keyboard).
        std::function<void(QWidget* window)> activateWindow;
        // Test seam: the automatic lecture session; the settings' session recorder when unset.
        std::function<bool()> isSessionRecording;
        std::function<void()> startAutomaticSession;
        std::function<void()> stopAutomaticSession;
        // Runs on the next turn of the event loop (the application's scheduler); unset, a queued
        // call on this object.
        std::function<void(std::function<void()>)> defer;
    };

    // `permissions` is asked for screen access before zoom starts (a refusal keeps zoom off) and
    // explains missing input access; `pendingCaptures` tells whether a selection or countdown is open
    // (Escape would drop it); `surfaces` are the later families' windows, `shell` the capture
    // panel and the status item.
    ModeController(AppSettings& settings, PerDisplayWindowSet& windows, PointerOverlaySuppression& suppression,
        HotkeyManager& hotkeys, PointerBroadcaster& pointer, EscapeHandler& escape, PermissionFlows& permissions,
        const PendingCaptureTracker& pendingCaptures, ModeSurfaces& surfaces, ShellControls& shell,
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

    // Whether the automatic lecture session runs now.
    void applyAutomaticSession(OverlayMode mode);

signals:
    // Every window family, the tool bars and the session were brought into line with the mode.
    void modeApplied(OverlayMode mode);

private:
    // Asks the screen-access check with the magnifier's texts; false keeps zoom off.
    bool hasZoomAccess();

    AppSettings& settings_;
    PerDisplayWindowSet& windows_;
    PointerOverlaySuppression& suppression_;
    HotkeyManager& hotkeys_;
    PointerBroadcaster& pointer_;
    EscapeHandler& escape_;
    PermissionFlows& permissions_;
    const PendingCaptureTracker& pendingCaptures_;
    ModeSurfaces& surfaces_;
    ShellControls& shell_;
    OverlayMode lastAppliedMode_ = OverlayMode::none;
    bool isReconcilingModeChange_ = false;
    bool drawingToolbarShown_ = false;
    bool drawingUtilityBarShown_ = false;
};
