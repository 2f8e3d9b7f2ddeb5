#pragma once

#include <QuorlinCore/Hotkeys/HotkeyCommand.h>
#include <QuorlinCore/Hotkeys/HotkeyKeyCombo.h>

#include <QList>
#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

class AppSettings;
class DrawingChromeHost;
class DrawingToolDisplay;
class HotkeyCommands;
class HotkeyDispatcher;
class HotkeyManager;
class HotkeyRegistry;
class ModeController;
class PointerBroadcaster;
class PresentationController;
class QScreen;
class RecordingCommands;

// The key paths beside the hotkey manager's own key map: the numbered system hot keys (the mode,
// clear-all and registered-action keys at all times, the tool keys while drawing or presenting)
// and two key monitors, one of the desktop's key-downs and one of the keys our own windows
// receive. On X11 they all read the hotkey manager's one input stream and its one set of key
// grabs: a hot key is a combination the manager keeps grabbed (while its handler would act on
// it; a grabbed key cannot be handed on) and recognises by number when it goes down. Every path
// ends in the standard dispatch (edition gate, identifier, 0.16 s repeat filter), so one press
// that arrives through several paths runs once. GUI thread only.
class SystemHotkeys : public QObject {
    Q_OBJECT
public:
    // One installed hot key.
    struct Hotkey {
        quint32 id = 0;
        HotkeyKeyCombo combo;
        bool operator==(const Hotkey&) const = default;
    };

    // The hot-key status answers: handled, or not handled (the event goes on).
    static constexpr int handledStatus = 0;
    static constexpr int eventNotHandledStatus = -9874;
    // The mode-context numbers after the tool letters.
    static quint32 modeContextFillHotkeyID();
    static quint32 modeContextWebcamHotkeyID();
    static quint32 modeContextPresentationThemeHotkeyID();
    static quint32 modeContextToolMinimizedHotkeyID();

    // Carbon-style modifier values: command 0x100, shift 0x200, option 0x800, control 0x1000.
    static quint32 carbonModifierFlags(HotkeyModifiers modifiers);

    struct Hooks {
        // Test seam: the display the drawing tools were placed on; the drawing tools' own when
        // unset.
        std::function<QScreen*()> selectedDrawingToolScreen;
        // Test seam: where the pointer is now (global y-up); the pointer broadcaster's when unset.
        std::function<QPointF()> pointerLocation;
        // Runs on the next turn of the event loop (the application's scheduler); unset, a queued
        // call on this object.
        std::function<void(std::function<void()>)> defer;
    };

    // The recording key of the presentation runs through `recording`, the tool minimising key
    // through `presentation`; the drawing keys act for the display of the tool bars in
    // `drawingChrome`, else of `tools`, as `pointer` says where the pointer is. Sets the rule of
    // `commands` on which display the drawing keys act, and clears it when it goes.
    SystemHotkeys(AppSettings& settings, HotkeyManager& hotkeys, HotkeyRegistry& registry, HotkeyDispatcher& dispatcher,
        ModeController& modes, HotkeyCommands& commands, RecordingCommands& recording,
        PresentationController& presentation, DrawingToolDisplay& tools, DrawingChromeHost& drawingChrome,
        PointerBroadcaster& pointer, QObject* parent = nullptr);
    ~SystemHotkeys() override;

    Hooks hooks;

    // (Re)installs the handler and the always-present hot keys: the mode keys 1, 2, 3, 5, clear
    // all (4) and the registered actions' keys (10 to 15) that the registry holds.
    void installCarbonModeHotkeys();
    // Removes every hot key (the mode-context ones too) and the handler.
    void uninstallCarbonModeHotkeys();
    void installModeContextHotkeys();
    void uninstallModeContextHotkeys();
    bool modeContextHotkeysInstalled() const { return modeContextHotkeysInstalled_; }
    QList<Hotkey> modeHotkeys() const { return modeHotkeyRefs_; }
    QList<Hotkey> modeContextHotkeys() const { return modeContextHotkeyRefs_; }
    // Keeps the grabs in line with what the hot keys would act on now (after a mode change).
    void refreshGrabs();

    // A hot key went down: runs its command; answers handledStatus or eventNotHandledStatus.
    int handleSystemHotkey(quint32 id);

    // (Re)installs the two key monitors.
    void installModeHotkeyFallbackMonitors();
    void removeMonitors();
    // The desktop monitor: finds the command of a key-down that reached another application and
    // dispatches it on the next turn. A press the hotkey manager kept for itself reached none; one
    // it sent as a hotkey has its command already.
    void handleGlobalKeyDown(
        const HotkeyKeyCombo& combo, bool isRepeat, bool keptFromOthers = false, bool sentAsHotkey = false);
    // The own-window monitor: answers whether the key press is consumed. `keyTime`: the X server's
    // time of the press (its key event's timestamp), 0 when unknown.
    bool handleLocalKeyDown(const HotkeyKeyCombo& combo, bool isRepeat, quint32 keyTime = 0);

    // The drawing-mode key map of the monitors.
    std::optional<HotkeyCommand> drawingModeHotkey(const HotkeyKeyCombo& combo, bool isRepeat) const;
    bool drawingShortcutsAllowedForCurrentMouse() const;
    // Whether a dialog or text field of ours holds the keyboard now (as the hotkey manager was
    // last told); while it does, no path here acts on a key.
    bool keyboardHeldByDialog() const;
    // Whether a window of ours that asks something (the preferences, the window picker) is active:
    // then only the capture, recording and mode shortcuts act.
    bool toolKeysHeldByWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerCarbonModeHotkey(quint16 keyCode, quint32 id, HotkeyModifiers modifiers);
    void registerModeContextHotkey(quint16 keyCode, quint32 id, HotkeyModifiers modifiers);
    void registerCarbonHotkeysForRegisteredActions();
    std::optional<HotkeyCommand> monitorCommand(const HotkeyKeyCombo& combo, bool isRepeat) const;
    // A hot key's press: runs its command unless the hotkey manager sent the press as a hotkey
    // (one press, one command, however long the first one took).
    void onKeyDown(const HotkeyKeyCombo& combo, bool isRepeat, bool keptFromOthers, bool sentAsHotkey);
    // Tells the hotkey manager whether a dialog or text field of ours has the keyboard now.
    void updateKeyboardOwner();

    AppSettings& settings_;
    HotkeyManager& hotkeys_;
    HotkeyRegistry& registry_;
    HotkeyDispatcher& dispatcher_;
    ModeController& modes_;
    HotkeyCommands& commands_;
    RecordingCommands& recording_;
    PresentationController& presentation_;
    DrawingToolDisplay& tools_;
    DrawingChromeHost& drawingChrome_;
    PointerBroadcaster& pointer_;
    QList<Hotkey> modeHotkeyRefs_;
    QList<Hotkey> modeContextHotkeyRefs_;
    bool modeContextHotkeysInstalled_ = false;
    QMetaObject::Connection modeHotkeyEventHandler_;
    QMetaObject::Connection globalModeHotkeyFallbackMonitor_;
    bool localModeHotkeyFallbackMonitor_ = false;
    QList<QMetaObject::Connection> keyboardOwnerWatch_;
};
