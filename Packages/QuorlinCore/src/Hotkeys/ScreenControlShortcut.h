#pragma once

#include <QuorlinCore/Hotkeys/HotkeyModifiers.h>

#include <QStringList>

// Toggle pointer pass-through of the drawing canvas: Ctrl+S.
class ScreenControlShortcut {
public:
    ScreenControlShortcut() = delete;

    static constexpr int toggleKeyCode = 1; // S
    // "Ctrl+S".
    static QString toggleKeyLabel();
};
