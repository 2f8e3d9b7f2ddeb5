#pragma once

#include <QuorlinCore/Hotkeys/HotkeyModifiers.h>

#include <QHashFunctions>

#include <functional>

// A key combination: a virtual key code (the position of the key on an ANSI keyboard, 0 for A,
// 1 for S, 49 for Space, 53 for Escape; independent of the keyboard layout) plus the modifiers.
// A combination with an extra or a missing modifier is a different combination.
struct HotkeyKeyCombo {
    quint16 keyCode = 0;
    HotkeyModifiers modifiers;

    constexpr HotkeyKeyCombo() = default;
    constexpr HotkeyKeyCombo(quint16 keyCode, HotkeyModifiers modifiers)
        : keyCode(keyCode)
        , modifiers(modifiers)
    {
    }

    constexpr bool operator==(const HotkeyKeyCombo&) const = default;
};

inline size_t qHash(const HotkeyKeyCombo& combo, size_t seed = 0)
{
    return qHashMulti(seed, combo.keyCode, combo.modifiers.rawValue());
}

template <> struct std::hash<HotkeyKeyCombo> {
    size_t operator()(const HotkeyKeyCombo& combo) const noexcept { return qHash(combo); }
};
