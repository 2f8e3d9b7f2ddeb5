#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The record card's drawn region icon: four corner brackets around a centre dot.
class FocusAreaIcon {
public:
    FocusAreaIcon() = delete;

    struct Geometry {
        qreal arm = 0;
        qreal inset = 0;
        qreal dot = 0;
    };
    // The measures for a canvas of the given size (from its smaller side).
    static Geometry geometry(const QSizeF& size);
    // The four brackets, in the canvas's coordinates (origin top left).
    static QPainterPath brackets(const QSizeF& size);
    static void paint(QPainter& painter, const QRectF& rect, const QColor& color);
};
