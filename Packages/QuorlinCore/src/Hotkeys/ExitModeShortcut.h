#pragma once

#include <QuorlinCore/Hotkeys/HotkeyModifiers.h>

#include <QStringList>

// Leave the current mode: Escape.
class ExitModeShortcut {
public:
    ExitModeShortcut() = delete;

    static constexpr int keyCode = 53; // Escape
    // "ESC".
    static QString keyLabel();
    // "⎋".
    static QString symbolKeyLabel();
    // "ESC"; built once.
    static const QStringList& keyLabels();
};
