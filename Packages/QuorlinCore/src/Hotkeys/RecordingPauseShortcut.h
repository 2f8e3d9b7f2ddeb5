#pragma once

#include <QuorlinCore/Hotkeys/HotkeyModifiers.h>

#include <QStringList>

// Pause or resume a recording: Alt+Shift+Space.
class RecordingPauseShortcut {
public:
    RecordingPauseShortcut() = delete;

    static constexpr int keyCode = 49; // Space
    static constexpr HotkeyModifiers modifiers
        = HotkeyModifiers(HotkeyModifiers::optionBit | HotkeyModifiers::shiftBit);
    // "Alt+Shift+Space".
    static QString keyLabel();
    // "Alt", "Shift", "Space"; built once.
    static const QStringList& keyLabels();
};
