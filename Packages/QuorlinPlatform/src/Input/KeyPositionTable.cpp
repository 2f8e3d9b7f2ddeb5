#include "Input/KeyPositionTable.h"

#include <array>

namespace {
struct Position {
    quint16 virtualKeyCode;
    quint16 evdevCode;
};

// virtual key code → evdev code (linux/input-event-codes.h numbering).
constexpr Position positions[] = {
    { 0, 30 }, // A
    { 1, 31 }, // S
    { 2, 32 }, // D
    { 3, 33 }, // F
    { 4, 35 }, // H
    { 5, 34 }, // G
    { 6, 44 }, // Z
    { 7, 45 }, // X
    { 8, 46 }, // C
    { 9, 47 }, // V
    { 10, 86 }, // ISO section (the extra key next to left Shift)
    { 11, 48 }, // B
    { 12, 16 }, // Q
    { 13, 17 }, // W
    { 14, 18 }, // E
    { 15, 19 }, // R
    { 16, 21 }, // Y
    { 17, 20 }, // T
    { 18, 2 }, // 1
    { 19, 3 }, // 2
    { 20, 4 }, // 3
    { 21, 5 }, // 4
    { 22, 7 }, // 6
    { 23, 6 }, // 5
    { 24, 13 }, // =
    { 25, 10 }, // 9
    { 26, 8 }, // 7
    { 27, 12 }, // -
    { 28, 9 }, // 8
    { 29, 11 }, // 0
    { 30, 27 }, // ]
    { 31, 24 }, // O
    { 32, 22 }, // U
    { 33, 26 }, // [
    { 34, 23 }, // I
    { 35, 25 }, // P
    { 36, 28 }, // Return
    { 37, 38 }, // L
    { 38, 36 }, // J
    { 39, 40 }, // '
    { 40, 37 }, // K
    { 41, 39 }, // ;
    { 42, 43 }, // backslash
    { 43, 51 }, // ,
    { 44, 53 }, // /
    { 45, 49 }, // N
    { 46, 50 }, // M
    { 47, 52 }, // .
    { 48, 15 }, // Tab
    { 49, 57 }, // Space
    { 50, 41 }, // `
    { 51, 14 }, // Backspace
    { 53, 1 }, // Escape
    { 65, 83 }, // keypad .
    { 67, 55 }, // keypad *
    { 69, 78 }, // keypad +
    { 75, 98 }, // keypad /
    { 76, 96 }, // keypad Enter
    { 78, 74 }, // keypad -
    { 81, 117 }, // keypad =
    { 82, 82 }, // keypad 0
    { 83, 79 }, // keypad 1
    { 84, 80 }, // keypad 2
    { 85, 81 }, // keypad 3
    { 86, 75 }, // keypad 4
    { 87, 76 }, // keypad 5
    { 88, 77 }, // keypad 6
    { 89, 71 }, // keypad 7
    { 91, 72 }, // keypad 8
    { 92, 73 }, // keypad 9
    { 96, 63 }, // F5
    { 97, 64 }, // F6
    { 98, 65 }, // F7
    { 99, 61 }, // F3
    { 100, 66 }, // F8
    { 101, 67 }, // F9
    { 103, 87 }, // F11
    { 109, 68 }, // F10
    { 111, 88 }, // F12
    { 114, 110 }, // Help (Insert position)
    { 115, 102 }, // Home
    { 116, 104 }, // Page Up
    { 117, 111 }, // Forward Delete
    { 118, 62 }, // F4
    { 119, 107 }, // End
    { 120, 60 }, // F2
    { 121, 109 }, // Page Down
    { 122, 59 }, // F1
    { 123, 105 }, // Left
    { 124, 106 }, // Right
    { 125, 108 }, // Down
    { 126, 103 }, // Up
};

constexpr quint16 none = 0xffff;

struct Lookup {
    std::array<quint16, 128> evdevByVirtual {};
    std::array<quint16, 256> virtualByEvdev {};

    constexpr Lookup()
    {
        evdevByVirtual.fill(none);
        virtualByEvdev.fill(none);
        for (const Position& p : positions) {
            evdevByVirtual[p.virtualKeyCode] = p.evdevCode;
            virtualByEvdev[p.evdevCode] = p.virtualKeyCode;
        }
    }
};

constexpr Lookup lookup;
constexpr int xKeycodeOffset = 8;
} // namespace

std::optional<quint16> KeyPositionTable::evdevCode(quint16 virtualKeyCode)
{
    if (virtualKeyCode >= lookup.evdevByVirtual.size() || lookup.evdevByVirtual[virtualKeyCode] == none)
        return std::nullopt;
    return lookup.evdevByVirtual[virtualKeyCode];
}

std::optional<quint16> KeyPositionTable::virtualKeyCode(quint16 evdevCode)
{
    if (evdevCode >= lookup.virtualByEvdev.size() || lookup.virtualByEvdev[evdevCode] == none)
        return std::nullopt;
    return lookup.virtualByEvdev[evdevCode];
}

std::optional<quint8> KeyPositionTable::xKeycode(quint16 virtualKeyCode)
{
    const auto code = evdevCode(virtualKeyCode);
    if (!code || *code + xKeycodeOffset > 255)
        return std::nullopt;
    return static_cast<quint8>(*code + xKeycodeOffset);
}

std::optional<quint16> KeyPositionTable::virtualKeyCodeForXKeycode(quint8 xKeycode)
{
    if (xKeycode < xKeycodeOffset)
        return std::nullopt;
    return virtualKeyCode(static_cast<quint16>(xKeycode - xKeycodeOffset));
}
