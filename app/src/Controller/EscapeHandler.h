#pragma once

#include <QuorlinCore/Overlay/OverlayMode.h>

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class AppSettings;
class HotkeyManager;
class PendingCaptureTracker;
class PointerOverlaySuppression;

// The ways Escape leaves a pointer mode, a capture preparation or the presentation: a monitor of
// the desktop's Escape key-downs (any modifiers; it acts one event-loop turn later), a monitor of
// the Escape presses our own windows receive (no modifiers; it consumes what it uses), the
// exit-mode command, and, only where the desktop monitor does not report every press it can see
// held, a 1/30 s poll of the Escape key state while a pointer mode runs. Each path runs its steps
// on its own; once one has left the mode the others find nothing to do. GUI thread only.
class EscapeHandler : public QObject {
    Q_OBJECT
public:
    static constexpr int escapeKeyCode = 53;
    static constexpr double pollInterval = 1.0 / 30.0;

    EscapeHandler(AppSettings& settings, PointerOverlaySuppression& suppression, PendingCaptureTracker& pending,
        QObject* parent = nullptr);
    ~EscapeHandler() override;

    // The presentation surfaces are taken down (presenter backdrops hidden).
    std::function<void()> cleanupPresentationModeSurfaces;
    // The drawing windows are set for a mode (the mode controller's decision).
    std::function<void(OverlayMode)> applyDrawingWindowState;
    // The page overview window goes out of sight.
    std::function<void()> orderOutThumbnailOverlay;
    // Whether the Escape key is held now, on any keyboard. Read only by the poll; unset, the
    // poll sees no press and Escape comes through the monitors and the exit-mode command alone.
    std::function<bool()> escapeKeyDown;

    // Installs the desktop-wide monitor (the hotkey manager's raw key stream) and the monitor of
    // our own windows (an application event filter). When the hotkey manager reports every key
    // press, the desktop-wide monitor alone sees Escape and no poll runs.
    void setupEscapeKeyMonitors(HotkeyManager& hotkeys);
    void removeMonitors();
    bool hasMonitors() const { return globalMonitor_ || localMonitorInstalled_; }

    // One Escape press reaches us twice while an area selection or a menu of ours is open: at the
    // window that has the keyboard and through the desktop-wide watch, in either order and with
    // any time between them on a busy machine. Once the press has ended the selection or closed
    // the menu, it ends nothing more. Both deliveries carry the X server's time of the press, and
    // that is how the second one is known: `pressTime` below is that time, 0 when unknown (a
    // press of unknown time is never taken for the used one).

    // Escape in a pointer mode: the presentation's pointer effect goes off, or spotlight and zoom
    // end. Answers whether Escape was used.
    bool exitPointerOverlayFromEscapeFallback(quint32 pressTime = 0);
    // Leaves the current mode: a capture preparation, the presentation's pointer effect, the
    // page overview, the presentation, then any other mode, the first that applies. Answers
    // whether anything was left or cancelled. Without a time, the press is the one the
    // desktop-wide watch is delivering now, if any (the exit-mode command runs within it).
    bool exitCurrentModeFromEscape(quint32 pressTime = 0);

    // Escape is watched in spotlight and zoom and while a presentation pointer effect is on: by
    // the poll when the desktop-wide monitor does not report every press (no monitor installed,
    // or a key source that only tells the key state), otherwise by that monitor alone, so that
    // nothing wakes while the pointer and the keyboard rest.
    void updateEscapeKeyPolling(OverlayMode mode);
    void startEscapeKeyPolling();
    void stopEscapeKeyPolling();
    bool isEscapeKeyPolling() const { return pollTimer_.isActive(); }
    // One tick of the poll: a press that was not down at the previous tick counts.
    void escapeKeyPollTick();

    // What the own-window monitor does with an Escape press; true when it consumed it.
    // `toSelector`: the press went to an area selector's window.
    bool handleLocalEscape(Qt::KeyboardModifiers modifiers, bool toSelector = false, quint32 pressTime = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool isSelectorWindow(const QObject* window);
    void markEscapeUsed(quint32 pressTime);
    bool isUsedPress(quint32 pressTime) const;
    void leavePresentation();
    void clearPointerOverlays();
    bool keyPressesReported() const;
    void applyEscapeKeyPolling();
    bool keyboardHeldByOurWindow() const;

    AppSettings& settings_;
    PointerOverlaySuppression& suppression_;
    PendingCaptureTracker& pending_;
    QTimer pollTimer_;
    bool wasEscapeKeyDownForPointerMode_ = false;
    // The mode asks for Escape to be watched (see updateEscapeKeyPolling).
    bool escapeWatchWanted_ = false;
    QMetaObject::Connection globalMonitor_;
    // The hotkey manager the desktop-wide monitor listens to; null while none is installed.
    const HotkeyManager* keySource_ = nullptr;
    // The server time of the press that ended a selection or closed a menu; none before the first.
    std::optional<quint32> usedEscapeTime_;
    // The poll reads only the key state: a press used meanwhile is the one held, until the poll
    // sees the key up.
    bool usedPressHeld_ = false;
    bool localMonitorInstalled_ = false;
};
