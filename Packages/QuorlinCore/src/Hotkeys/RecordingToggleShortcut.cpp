#include "Hotkeys/RecordingToggleShortcut.h"

QString RecordingToggleShortcut::keyLabel()
{
    return hotkeyLabel(modifiers, QStringLiteral("R"));
}

const QStringList& RecordingToggleShortcut::keyLabels()
{
    static const QStringList labels = hotkeyLabels(modifiers, QStringLiteral("R"));
    return labels;
}
