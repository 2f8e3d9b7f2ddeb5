#pragma once

#include <QuorlinCore/Hotkeys/HotkeyModifiers.h>

#include <QStringList>

// The keys of the canvas actions clear all, undo and redo.
class DrawingCanvasActionShortcut {
public:
    DrawingCanvasActionShortcut() = delete;

    static constexpr int clearAllKeyCode = 7; // X
    static constexpr HotkeyModifiers clearAllModifiers
        = HotkeyModifiers(HotkeyModifiers::commandBit | HotkeyModifiers::shiftBit);
    // The fallback hot key that the application installs for clear all.
    static constexpr quint32 clearAllCarbonFallbackID = 4;
    static constexpr int undoKeyCode = 6; // Z
    static constexpr int redoKeyCode = 16; // Y

    // "Ctrl+Shift+X".
    static QString clearAllKeyLabel();
    // "Ctrl", "Shift", "X"; built once.
    static const QStringList& clearAllKeyLabels();
    // "Ctrl+Z".
    static QString undoKeyLabel();
    // "Ctrl+Y".
    static QString redoKeyLabel();
    // "Ctrl+Z", "/", "Ctrl+Y"; built once.
    static const QStringList& undoRedoKeyLabels();
};
