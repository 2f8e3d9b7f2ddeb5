#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>
#include <QuorlinCore/Hotkeys/HotkeyKeyCombo.h>

#include <QStringList>

#include <optional>

// The global shortcuts of the live modes, each Ctrl+Shift with a letter. Cases in this order.
enum class GlobalModeShortcut { spotlight, zoom, draw, lectureHero, lecturePresentation, keyClickBundle, cursorHalo };

template <> QList<GlobalModeShortcut> allCases<GlobalModeShortcut>();

// The letter's virtual key code: S 1, Z 6, D 2, L 37, P 35, K 40, H 4.
int keyCode(GlobalModeShortcut shortcut);
// Ctrl+Shift (command+shift, raw 3) for every case.
HotkeyModifiers modifiers(GlobalModeShortcut shortcut);
HotkeyKeyCombo keyCombo(GlobalModeShortcut shortcut);
// "Ctrl+Shift+S".
QString keyLabel(GlobalModeShortcut shortcut);
// "Ctrl", "Shift", "S".
QStringList keyLabels(GlobalModeShortcut shortcut);
// The fallback hot-key number: spotlight 1, zoom 2, draw 3, lecturePresentation 5; none for the others.
std::optional<quint32> carbonFallbackID(GlobalModeShortcut shortcut);

// The cases that have a fallback hot-key number, in case order (spotlight, zoom, draw,
// lecturePresentation).
QList<GlobalModeShortcut> globalModeCarbonFallbackShortcuts();
// The first case, in case order, with that key code; modifiers are not looked at.
std::optional<GlobalModeShortcut> globalModeShortcutForKeyCode(int keyCode);
// The first case with that fallback hot-key number (4 and 10 upward give none).
std::optional<GlobalModeShortcut> globalModeShortcutForCarbonFallbackID(quint32 id);
