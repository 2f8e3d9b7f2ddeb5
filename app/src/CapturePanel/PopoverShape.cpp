#include "CapturePanel/PopoverShape.h"

#include <algorithm>

QPainterPath PopoverShape::path(const QRectF& rect, std::optional<qreal> notchX)
{
    const qreal r = cornerRadius;
    const qreal top = rect.top() + notchHeight;
    const qreal lowest = rect.left() + r + notchHalfWidth;
    const qreal highest = std::max(lowest, rect.right() - r - notchHalfWidth);
    const qreal mid = notchX ? std::clamp(*notchX, lowest, highest) : rect.center().x();
    // Qt's arcTo measures angles counter-clockwise in a y-down space, so each corner sweeps -90°.
    QPainterPath path;
    path.moveTo(rect.left() + r, top);
    path.lineTo(mid - notchHalfWidth, top);
    path.lineTo(mid, rect.top());
    path.lineTo(mid + notchHalfWidth, top);
    path.lineTo(rect.right() - r, top);
    path.arcTo(QRectF(rect.right() - 2 * r, top, 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - r);
    path.arcTo(QRectF(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(rect.left() + r, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), -90, -90);
    path.lineTo(rect.left(), top + r);
    path.arcTo(QRectF(rect.left(), top, 2 * r, 2 * r), 180, -90);
    path.closeSubpath();
    return path;
}
