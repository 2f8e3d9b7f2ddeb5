#include "Hotkeys/CaptureShortcut.h"

#include "Hotkeys/ShortcutTable.h"

namespace {
struct Row {
    CaptureShortcut shortcut;
    int keyCode;
    const char* key;
};

const Row rows[] = {
    { CaptureShortcut::fullScreen, 20, "3" },
    { CaptureShortcut::region, 21, "4" },
    { CaptureShortcut::scroll, 23, "5" },
    { CaptureShortcut::window, 13, "W" },
};

const Row& row(CaptureShortcut shortcut)
{
    return rows[static_cast<int>(shortcut)];
}
} // namespace

template <> QList<CaptureShortcut> allCases<CaptureShortcut>()
{
    return shortcutCases(rows);
}

int keyCode(CaptureShortcut shortcut)
{
    return row(shortcut).keyCode;
}

HotkeyModifiers modifiers(CaptureShortcut)
{
    return HotkeyModifiers::option() | HotkeyModifiers::shift();
}

HotkeyKeyCombo keyCombo(CaptureShortcut shortcut)
{
    return HotkeyKeyCombo(static_cast<quint16>(keyCode(shortcut)), modifiers(shortcut));
}

QString keyLabel(CaptureShortcut shortcut)
{
    return hotkeyLabel(modifiers(shortcut), QString::fromLatin1(row(shortcut).key));
}

QStringList keyLabels(CaptureShortcut shortcut)
{
    return hotkeyLabels(modifiers(shortcut), QString::fromLatin1(row(shortcut).key));
}

std::optional<CaptureShortcut> captureShortcutForKeyCode(int code)
{
    return shortcutForKeyCode(rows, code);
}
