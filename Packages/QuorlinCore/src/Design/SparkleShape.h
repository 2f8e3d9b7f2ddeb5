#pragma once

#include <QPainterPath>
#include <QRectF>

// A four-pointed sparkle filling the rectangle: tips at the middle of each edge, waist at 1/16
// of the size around the centre.
class SparkleShape {
public:
    SparkleShape() = delete;
    static QPainterPath path(const QRectF& rect);
};
