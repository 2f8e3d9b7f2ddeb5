#pragma once

#include <QPainterPath>
#include <QRectF>
#include <optional>

// The capture panel's outline: a rounded rectangle (corner radius 16) whose top edge carries a
// small pointer notch (7 high, 16 wide), at its horizontal centre or under the status handle it
// hangs from (a panel kept inside the screen's edge is not centred under the handle). Used filled,
// as a clip and stroked.
class PopoverShape {
public:
    static constexpr qreal notchHeight = 7;
    static constexpr qreal notchHalfWidth = 8;
    static constexpr qreal cornerRadius = 16;

    // The outline for a rectangle (y grows downwards): the notch tip touches the rectangle's top
    // edge, the body starts 7 below it.
    // `notchX`: where the notch points, as an x of the rectangle's space; kept clear of the corners.
    static QPainterPath path(const QRectF& rect, std::optional<qreal> notchX = std::nullopt);
};
