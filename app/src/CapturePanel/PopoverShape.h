#pragma once

#include <QPainterPath>
#include <QRectF>

// The capture panel's outline: a rounded rectangle (corner radius 16) whose top edge carries a
// small pointer notch at its horizontal centre (7 high, 16 wide), so the panel reads as hanging
// from the status handle above it. Used filled, as a clip and stroked.
class PopoverShape {
public:
    static constexpr qreal notchHeight = 7;
    static constexpr qreal notchHalfWidth = 8;
    static constexpr qreal cornerRadius = 16;

    // The outline for a rectangle (y grows downwards): the notch tip touches the rectangle's top
    // edge, the body starts 7 below it.
    static QPainterPath path(const QRectF& rect);
};
