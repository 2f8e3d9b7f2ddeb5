#pragma once

#include <QString>

// How the drawing tool bar is shown: the full dock, or folded into its compact form. The minus
// key toggles between the two while drawing.
enum class DrawingToolbarChromePresentation {
    expanded,
    compact,
};

namespace DrawingToolbarChromeToggle {
// Virtual key code of the minus key (ANSI position) and its caption in the dock.
inline constexpr int toggleShortcutKeyCode = 27;
inline const QString toggleShortcutKeyLabel = QStringLiteral("-");
}  // namespace DrawingToolbarChromeToggle

// The look of a drawing tool-bar button: a button of the main dock or of a tray.
enum class ToolbarControlVariant {
    dock,
    tray,
};
