#pragma once

#include <QuorlinCore/Hotkeys/HotkeyAction.h>
#include <QuorlinCore/Hotkeys/HotkeyActionID.h>

#include <QList>

class HotkeyRegistry;
enum class QuorlinEdition;

// The six actions the application registers in the hotkey registry, each on its Alt+Shift
// default combination and with its system hot-key number (10 to 15).
class BuiltInHotkeyActionID {
public:
    BuiltInHotkeyActionID() = delete;

    // "capture.full", "capture.area", "capture.scroll", "capture.window".
    static const QList<HotkeyActionID>& captureActions();
    // "recording.toggle", "recording.pause".
    static const QList<HotkeyActionID>& recordingActions();
    // The capture actions followed by the recording actions.
    static const QList<HotkeyActionID>& registeredActions();

    // The registered form of one of the six (default combination, consumed, hot-key number).
    static HotkeyAction action(const HotkeyActionID& id);

    // Registers the capture actions when the edition offers capture, then the recording actions
    // when it offers recording, in table order; a registration replaces an earlier one.
    static void registerBuiltInHotkeyActions(HotkeyRegistry& registry, QuorlinEdition edition);
};
