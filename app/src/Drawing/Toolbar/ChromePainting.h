#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Small drawing helpers shared by the palette and the control bar.
namespace ChromePainting {
QFont systemFont(qreal points, QFont::Weight weight = QFont::Normal, bool monospaced = false);
// The symbol at `points` (its design size) centred on `center`.
void symbol(QPainter& painter, const QString& name, const QPointF& center, qreal points, const QColor& color);
void text(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
    Qt::Alignment alignment = Qt::AlignCenter);
void roundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& stroke = {},
    qreal strokeWidth = 1.0);
// Symbol over a key hint, both centred in the rectangle, `spacing` apart.
void symbolOverKey(QPainter& painter, const QRectF& rect, const QString& icon, qreal iconPoints, const QString& key,
    qreal keyPoints, const QColor& iconColor, const QColor& keyColor, qreal spacing, QFont::Weight weight);
// From `from` at 0 to `to` at 1, each channel and alpha straight (a spring may pass 1 a little).
QColor mix(const QColor& from, const QColor& to, qreal t);
// Scales the painter about the rectangle's centre.
void scaleAbout(QPainter& painter, const QRectF& rect, qreal factor);
// The chrome theme the tray buttons read from the stored "lectureChromeTheme" text: "light" is the
// light theme, every other text the dark one.
bool isLightThemeText(const QString& raw);
} // namespace ChromePainting
