#pragma once

#include <QuorlinCore/Hotkeys/HotkeyKeyCombo.h>

#include <QKeyCombination>

#include <optional>

// The hotkey combination of a key as a window of ours binds it (a QKeySequence's key, Qt::CTRL |
// Qt::Key_Z): the key's position on the US layout, the virtual key code the global key paths use,
// with Ctrl → command, Shift → shift, Alt → option, Super → control. A symbol typed with Shift on
// that layout ("+", "?") is its key with Shift. None for a key that has no position there.
std::optional<HotkeyKeyCombo> hotkeyComboForQtKey(QKeyCombination keys);
