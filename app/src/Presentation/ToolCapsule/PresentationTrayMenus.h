#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AppSettings;
enum class DrawingTool;

// One row of a tray menu: a choice with its check mark, or (for the font menu) a plain command
// with a symbol. `separatorBefore` draws a line above the row.
struct PresentationTrayMenuRow {
    QString title;
    bool selected = false;
    bool separatorBefore = false;
    bool isSelectionRow = true;
    QString icon;
    std::function<void()> action;
};

// One of the property tray's detail menus: the closed button (symbol, title, current value) and
// the rows it opens. Built afresh from the settings each time, so the value and the marks always
// show the settings as they are.
struct PresentationTrayMenu {
    QString id;
    QString icon;
    QString title;
    // Empty: the button shows no value.
    QString value;
    QList<PresentationTrayMenuRow> rows;
};

// The tray's seven detail menus over the one settings object, and the value texts they show.
namespace PresentationTrayMenus {

struct BackgroundColorEntry {
    // No colour: the transparent entry, which turns fill off.
    std::optional<QColor> color;
    QString koLabel;
    QString enLabel;
};
// Transparent, pink, green, blue, yellow, red.
const QList<BackgroundColorEntry>& backgroundPalette();
inline const QList<double> opacities = { 1.0, 0.75, 0.5, 0.25 };
inline const QList<int> fadeDurations = { 3, 5, 10, 15, 30 };

// The nearest whole number, halves away from zero; nothing for a number that is not finite.
std::optional<double> roundedWhole(double value);
// "60%"; "—" when the stored opacity is not a finite number.
QString opacityValueText(double opacity);
// "8s" while fading, "Off" otherwise; "—" for a duration that is not a finite number.
QString fadeValueText(bool enabled, double duration);

PresentationTrayMenu fontFamily(AppSettings& settings);
PresentationTrayMenu lineStyle(AppSettings& settings);
PresentationTrayMenu fillStyle(AppSettings& settings);
PresentationTrayMenu fillColor(AppSettings& settings);
PresentationTrayMenu corner(AppSettings& settings);
PresentationTrayMenu opacity(AppSettings& settings);
PresentationTrayMenu fadeDuration(AppSettings& settings);

// The detail menus the tool offers, in their order: font, line style, fill style, fill colour,
// corner, opacity, fade.
QList<PresentationTrayMenu> detailMenus(AppSettings& settings, DrawingTool tool);

// "Detailed options": every tray menu's tooltip.
QString menuTooltip();

} // namespace PresentationTrayMenus
