#include "Hotkeys/HotkeyModifiers.h"

QStringList HotkeyModifiers::captionKeys() const
{
    // The order Linux users read, as in the shortcut labels.
    return labelKeys();
}

QStringList HotkeyModifiers::labelKeys() const
{
    QStringList keys;
    if (contains(command()))
        keys << commandName();
    if (contains(option()))
        keys << optionName();
    if (contains(shift()))
        keys << shiftName();
    if (contains(control()))
        keys << controlName();
    return keys;
}

QString hotkeyLabel(HotkeyModifiers modifiers, const QString& key)
{
    return hotkeyLabels(modifiers, key).join(QLatin1Char('+'));
}

QStringList hotkeyLabels(HotkeyModifiers modifiers, const QString& key)
{
    return modifiers.labelKeys() << key;
}
