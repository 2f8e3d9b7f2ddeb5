#include "Hotkeys/ExitModeShortcut.h"

QString ExitModeShortcut::keyLabel()
{
    return QStringLiteral("ESC");
}

QString ExitModeShortcut::symbolKeyLabel()
{
    return QStringLiteral("⎋");
}

const QStringList& ExitModeShortcut::keyLabels()
{
    static const QStringList labels { keyLabel() };
    return labels;
}
