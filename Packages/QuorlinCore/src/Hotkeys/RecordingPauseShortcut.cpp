#include "Hotkeys/RecordingPauseShortcut.h"

QString RecordingPauseShortcut::keyLabel()
{
    return hotkeyLabel(modifiers, QStringLiteral("Space"));
}

const QStringList& RecordingPauseShortcut::keyLabels()
{
    static const QStringList labels = hotkeyLabels(modifiers, QStringLiteral("Space"));
    return labels;
}
