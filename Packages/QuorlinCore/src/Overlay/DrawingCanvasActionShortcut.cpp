#include "Overlay/DrawingCanvasActionShortcut.h"

QString DrawingCanvasActionShortcut::clearAllKeyLabel()
{
    return hotkeyLabel(clearAllModifiers, QStringLiteral("X"));
}

const QStringList& DrawingCanvasActionShortcut::clearAllKeyLabels()
{
    static const QStringList labels = hotkeyLabels(clearAllModifiers, QStringLiteral("X"));
    return labels;
}

QString DrawingCanvasActionShortcut::undoKeyLabel()
{
    return hotkeyLabel(HotkeyModifiers::command(), QStringLiteral("Z"));
}

QString DrawingCanvasActionShortcut::redoKeyLabel()
{
    return hotkeyLabel(HotkeyModifiers::command(), QStringLiteral("Y"));
}

const QStringList& DrawingCanvasActionShortcut::undoRedoKeyLabels()
{
    static const QStringList labels { undoKeyLabel(), QStringLiteral("/"), redoKeyLabel() };
    return labels;
}
