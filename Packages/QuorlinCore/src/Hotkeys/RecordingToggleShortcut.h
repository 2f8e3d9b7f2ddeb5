#pragma once

#include <QuorlinCore/Hotkeys/HotkeyModifiers.h>

#include <QStringList>

// Start or stop a recording: Alt+Shift+R.
class RecordingToggleShortcut {
public:
    RecordingToggleShortcut() = delete;

    static constexpr int keyCode = 15; // R
    static constexpr HotkeyModifiers modifiers
        = HotkeyModifiers(HotkeyModifiers::optionBit | HotkeyModifiers::shiftBit);
    // "Alt+Shift+R".
    static QString keyLabel();
    // "Alt", "Shift", "R"; built once.
    static const QStringList& keyLabels();
};
