#include "Hotkeys/SessionBookmarkShortcut.h"

QString SessionBookmarkShortcut::keyLabel()
{
    return hotkeyLabel(HotkeyModifiers::command(), QStringLiteral("B"));
}

const QStringList& SessionBookmarkShortcut::keyLabels()
{
    static const QStringList labels = hotkeyLabels(HotkeyModifiers::command(), QStringLiteral("B"));
    return labels;
}
