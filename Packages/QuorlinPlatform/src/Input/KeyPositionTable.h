#pragma once

#include <QtGlobal>

#include <optional>

// The one fixed table between the application's virtual key codes (the position of a key on an
// ANSI keyboard: 0 A, 1 S, 49 Space, 53 Escape; independent of the layout) and the Linux key
// positions (evdev codes; the X keycode is the evdev code + 8). Covered: the letter, digit and
// punctuation keys, the ISO key next to left Shift, Return, Tab, Space, Backspace, Escape, the
// editing and arrow keys, F1 to F12 and the keypad. Modifier and lock keys are not in it: they are
// never reported as key presses.
class KeyPositionTable {
public:
    KeyPositionTable() = delete;

    static std::optional<quint16> evdevCode(quint16 virtualKeyCode);
    static std::optional<quint16> virtualKeyCode(quint16 evdevCode);

    static std::optional<quint8> xKeycode(quint16 virtualKeyCode);
    static std::optional<quint16> virtualKeyCodeForXKeycode(quint8 xKeycode);
};
