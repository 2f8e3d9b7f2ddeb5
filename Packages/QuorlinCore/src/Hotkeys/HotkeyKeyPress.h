#pragma once

#include <QuorlinCore/Hotkeys/HotkeyModifiers.h>

#include <QMetaType>
#include <QStringList>

#include <optional>

// The caption of one key press for the key display (the hotkey manager's `KeyPress`): the held
// modifiers' names first (Super, Alt, Shift, Ctrl in that order), then the key's text; and whether
// a modifier was held. The overlays join `keys` with spaces.
struct HotkeyKeyPress {
    QStringList keys;
    bool hasModifier = false;

    bool operator==(const HotkeyKeyPress&) const = default;

    // The caption of a key press, or none when the key has no text. The key's text is its special
    // name ("⏎", "F5") when it has one; otherwise, with a modifier held, its US text ("4"); with
    // none held, its text in the current keyboard layout (`layoutText`: the layout's character with
    // only Shift and Caps Lock applied; control characters trimmed, upper-cased), falling back to
    // the US text.
    static std::optional<HotkeyKeyPress> make(int keyCode, HotkeyModifiers modifiers, const QString& layoutText);

    // Names of the special keys by virtual key code: 36 "⏎", 48 "⇥", 49 "Space", 51 "⌫",
    // 53 "⎋", 117 "⌦", the arrows, Home, End, PgUp, PgDn and F1 to F12.
    static std::optional<QString> specialKeyString(int keyCode);
    // The unshifted US text of the 47 ANSI character keys (letters upper-case).
    static std::optional<QString> ansiKeyString(int keyCode);
};

Q_DECLARE_METATYPE(HotkeyKeyPress)
