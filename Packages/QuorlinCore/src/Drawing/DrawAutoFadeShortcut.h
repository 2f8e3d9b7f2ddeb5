#pragma once

#include <QString>
#include <QStringList>

// Ctrl-F on a drawing canvas toggles auto-fade. The key code is the F key position; the key map
// that acts on it belongs to the hotkey manager.
namespace DrawAutoFadeShortcut {
inline constexpr int toggleShortcutKeyCode = 3;
inline const QString toggleShortcutKeyLabel = QStringLiteral("Ctrl+F");
// The key caps shown one by one in tooltips.
inline const QStringList toggleShortcutKeyTokens = { QStringLiteral("Ctrl"), QStringLiteral("F") };
} // namespace DrawAutoFadeShortcut
