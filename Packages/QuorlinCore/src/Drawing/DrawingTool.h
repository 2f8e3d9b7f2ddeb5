#pragma once

#include <QuorlinCore/Drawing/DrawingToolShortcutItem.h>
#include <QuorlinCore/Foundation/RawValueEnum.h>

// The tools of the live drawing canvases, in the order the tool bars list them.
enum class DrawingTool {
    select,
    brush,
    highlighter,
    line,
    arrow,
    rect,
    ellipse,
    polygon,
    diamond,
    eraser,
    numberStamp,
    text,
    spotlightBox,
};

QString rawValue(DrawingTool tool);
QString displayName(DrawingTool tool);
template <> std::optional<DrawingTool> fromRawValue<DrawingTool>(const QString& rawValue);
template <> QList<DrawingTool> allCases<DrawingTool>();

// Which property menus the tool palette's tray shows for a tool.
bool supportsLineStyleMenu(DrawingTool tool);
bool supportsFillMenu(DrawingTool tool);
bool supportsCornerMenu(DrawingTool tool);
bool supportsOpacityMenu(DrawingTool tool);
bool supportsFadeMenu(DrawingTool tool);

// The first primary shortcut of the tool (every tool has one).
std::optional<DrawingToolShortcutItem> primaryShortcutItem(DrawingTool tool);
std::optional<QString> primaryShortcutKeyLabel(DrawingTool tool);
// "Rectangle (R)": the display name with the primary key in parentheses.
QString displayNameWithPrimaryShortcut(DrawingTool tool);

// The fixed single-key bindings that pick a tool. Key codes are the virtual key codes of ANSI key
// positions (independent of the keyboard layout), each kept with the label shown to the user.
namespace DrawingToolShortcuts {

// One key per tool.
const QList<DrawingToolShortcutItem>& primaryShortcutItems();
// Older alternatives kept beside the primary keys: H highlighter, X eraser.
const QList<DrawingToolShortcutItem>& legacyShortcutItems();
// Plain keys on a drawing canvas: the primary items, then the legacy items.
const QList<DrawingToolShortcutItem>& standardShortcutItems();
// Alt-letter keys: the primary items, then X eraser (H is not in it).
const QList<DrawingToolShortcutItem>& optionShortcutItems();

std::optional<DrawingTool> standardShortcutTool(int keyCode);
std::optional<DrawingTool> optionShortcutTool(int keyCode);
// The tool of the option table's item at a position; system-wide Alt-letter hot keys are numbered
// by this position.
std::optional<DrawingTool> optionShortcutToolAt(int index);

// Shift-R restarts the number-stamp numbering.
inline constexpr int numberStampResetShortcutKeyCode = 15;
inline const QString numberStampResetShortcutKeyLabel = QStringLiteral("Shift+R");

} // namespace DrawingToolShortcuts
