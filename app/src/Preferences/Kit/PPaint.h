#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QLabel;
class QPainter;
class QWidget;

// Small drawing helpers the kit's components share.
class PPaint {
public:
    PPaint() = delete;

    // A rounded rectangle outline drawn inside `rect` (inset by half the line width).
    static void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width);
    // A rounded rectangle filled with a colour.
    static void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);
    // A plain text label in a font and colour, with a transparent background.
    static QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
    // Sets a widget's text colour.
    static void setTextColor(QWidget* widget, const QColor& color);
};
