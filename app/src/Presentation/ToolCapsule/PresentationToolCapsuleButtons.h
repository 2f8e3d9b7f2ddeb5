#pragma once

#include "Drawing/Toolbar/ChromeItemSurface.h"

#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Lecture/LectureChromeTheme.h>
#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class AppSettings;
struct PresentationPointerEffectItem;

// The presenter chrome's compact buttons: their faces, their sizes and the actions of the tool and
// pointer-effect buttons. Each builder returns a chrome control sized but not yet placed; the
// capsule (or the right capsule) places it.
namespace PresentationToolCapsuleButtons {

// Tool and pointer-effect buttons: at least 40 × 40. Icon-and-key buttons: 42 × 40. Plain icons:
// 26 × 26.
inline constexpr qreal toolFaceSize = 40;
inline constexpr qreal iconAndKeyWidth = 42;
inline constexpr qreal iconAndKeyHeight = 40;
inline constexpr qreal plainIconSize = 26;

// Symbol over key caption, white on the accent when selected, else the chrome's ink on clear.
void paintToolFace(QPainter& painter, const QRectF& rect, const QString& icon, const QString& key, bool selected,
    LectureChromeTheme theme);
// Symbol over key caption on clear, hot red when `danger`, else ink.
void paintIconAndKeyFace(QPainter& painter, const QRectF& rect, const QString& icon, const QString& key, bool danger,
    LectureChromeTheme theme);
// The symbol alone, ink on clear.
void paintPlainIconFace(QPainter& painter, const QRectF& rect, const QString& icon, LectureChromeTheme theme);

// The key text of a tool's tooltip: "P · Alt+P" for a single capital letter, else the label as
// it stands.
QString toolKeyText(const QString& keyLabel);
// "Brush (P · Alt+P)"; the name alone without a key.
QString toolTooltip(DrawingTool tool);
// The letter of the tool's primary shortcut, empty when it has none.
QString toolKeyLabel(DrawingTool tool);

// Selected when the drawing tool is `tool` and screen control is off (or as `forceSelected`
// says, when given).
bool isToolSelected(const AppSettings& settings, DrawingTool tool, std::optional<bool> forceSelected = std::nullopt);
// A click: `onTap` alone when given; otherwise the tool (select when none) and screen control off.
void activateTool(AppSettings& settings, std::optional<DrawingTool> tool, const std::function<void()>& onTap = {});
// A pointer-effect click: the effect, or none when it is already on.
void togglePointerEffect(AppSettings& settings, const PresentationPointerEffectItem& item);

ChromeItem compactTool(AppSettings& settings, const QString& icon, const QString& key, std::optional<DrawingTool> tool,
    std::optional<bool> forceSelected = std::nullopt, std::function<void()> onTap = {});
ChromeItem compactPointerEffectTool(AppSettings& settings, const PresentationPointerEffectItem& item);
ChromeItem smallIconButton(const QString& icon, const QString& key, const QString& tooltip, bool danger,
    LectureChromeTheme theme, std::function<void()> action);
ChromeItem smallPlainIcon(
    const QString& icon, const QString& tooltip, LectureChromeTheme theme, std::function<void()> action);

// Posts one of the canvas notifications (clear all, undo, redo) to every drawing canvas.
using CanvasNotification = void (DrawingCanvasNotifications::*)();
void postCanvasNotification(CanvasNotification notification);

} // namespace PresentationToolCapsuleButtons
