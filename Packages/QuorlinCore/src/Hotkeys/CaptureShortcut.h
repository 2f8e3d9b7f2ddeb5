#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>
#include <QuorlinCore/Hotkeys/HotkeyKeyCombo.h>

#include <QStringList>

#include <optional>

// The capture shortcuts, each Alt+Shift with a key. Cases in this order.
enum class CaptureShortcut { fullScreen, region, scroll, window };

template <> QList<CaptureShortcut> allCases<CaptureShortcut>();

// fullScreen 20 (the 3 key), region 21 (4), scroll 23 (5), window 13 (W).
int keyCode(CaptureShortcut shortcut);
// Alt+Shift (option+shift, raw 6) for every case.
HotkeyModifiers modifiers(CaptureShortcut shortcut);
HotkeyKeyCombo keyCombo(CaptureShortcut shortcut);
// "Alt+Shift+3".
QString keyLabel(CaptureShortcut shortcut);
// "Alt", "Shift", "3".
QStringList keyLabels(CaptureShortcut shortcut);

// The first case, in case order, with that key code.
std::optional<CaptureShortcut> captureShortcutForKeyCode(int keyCode);
