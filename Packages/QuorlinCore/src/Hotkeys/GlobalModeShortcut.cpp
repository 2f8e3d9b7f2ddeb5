#include "Hotkeys/GlobalModeShortcut.h"

#include "Hotkeys/ShortcutTable.h"

namespace {
struct ShortcutRow {
    GlobalModeShortcut shortcut;
    int keyCode;
    const char* letter;
    std::optional<quint32> carbonID;
};

const ShortcutRow shortcutRows[] = {
    { GlobalModeShortcut::spotlight, 1, "S", 1 },
    { GlobalModeShortcut::zoom, 6, "Z", 2 },
    { GlobalModeShortcut::draw, 2, "D", 3 },
    { GlobalModeShortcut::lectureHero, 37, "L", std::nullopt },
    { GlobalModeShortcut::lecturePresentation, 35, "P", 5 },
    { GlobalModeShortcut::keyClickBundle, 40, "K", std::nullopt },
    { GlobalModeShortcut::cursorHalo, 4, "H", std::nullopt },
};

const ShortcutRow& row(GlobalModeShortcut shortcut)
{
    return shortcutRows[static_cast<int>(shortcut)];
}
} // namespace

template <> QList<GlobalModeShortcut> allCases<GlobalModeShortcut>()
{
    return shortcutCases(shortcutRows);
}

int keyCode(GlobalModeShortcut shortcut)
{
    return row(shortcut).keyCode;
}

HotkeyModifiers modifiers(GlobalModeShortcut)
{
    return HotkeyModifiers::command() | HotkeyModifiers::shift();
}

HotkeyKeyCombo keyCombo(GlobalModeShortcut shortcut)
{
    return HotkeyKeyCombo(static_cast<quint16>(keyCode(shortcut)), modifiers(shortcut));
}

QString keyLabel(GlobalModeShortcut shortcut)
{
    return hotkeyLabel(modifiers(shortcut), QString::fromLatin1(row(shortcut).letter));
}

QStringList keyLabels(GlobalModeShortcut shortcut)
{
    return hotkeyLabels(modifiers(shortcut), QString::fromLatin1(row(shortcut).letter));
}

std::optional<quint32> carbonFallbackID(GlobalModeShortcut shortcut)
{
    return row(shortcut).carbonID;
}

QList<GlobalModeShortcut> globalModeCarbonFallbackShortcuts()
{
    QList<GlobalModeShortcut> cases;
    for (const ShortcutRow& r : shortcutRows) {
        if (r.carbonID)
            cases << r.shortcut;
    }
    return cases;
}

std::optional<GlobalModeShortcut> globalModeShortcutForKeyCode(int code)
{
    return shortcutForKeyCode(shortcutRows, code);
}

std::optional<GlobalModeShortcut> globalModeShortcutForCarbonFallbackID(quint32 id)
{
    return firstShortcutWhere(shortcutRows, [id](const ShortcutRow& r) { return r.carbonID == id; });
}
