#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;

// A soft shadow under whatever a drawing function paints, like a graphics context's shadow: the
// content is painted into a layer, its alpha blurred (three box passes, close to a Gaussian whose
// spread is half the blur), tinted, offset and drawn first, then the content on top.
class DropShadow {
public:
    DropShadow() = delete;

    struct Shadow {
        QPointF offset; // in the painter's (y-down) coordinates
        qreal blur = 0;
        QColor color;
    };

    // `bounds`: where the content paints, in the painter's coordinates; the layer grows by the
    // blur on every side.
    static void paint(
        QPainter& painter, const QRectF& bounds, const Shadow& shadow, const std::function<void(QPainter&)>& content);
};
