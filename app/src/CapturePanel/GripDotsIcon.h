#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The six-dot grip of a card's drag handle: two columns (at 38 % and 62 % of the width) of three
// dots (at 28 %, 50 % and 72 % of the height), each dot 15 % of the smaller side across.
class GripDotsIcon {
public:
    GripDotsIcon() = delete;

    static void paint(QPainter& painter, const QRectF& canvas, const QColor& color);
};
