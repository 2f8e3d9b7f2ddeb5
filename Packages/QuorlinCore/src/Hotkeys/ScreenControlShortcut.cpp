#include "Hotkeys/ScreenControlShortcut.h"

QString ScreenControlShortcut::toggleKeyLabel()
{
    return hotkeyLabel(HotkeyModifiers::command(), QStringLiteral("S"));
}
