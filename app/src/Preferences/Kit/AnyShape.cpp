#include "Preferences/Kit/AnyShape.h"

#include <algorithm>

AnyShape AnyShape::circle()
{
    return AnyShape([](const QRectF& rect) {
        // The circle inscribed in the rectangle, centred.
        const qreal side = std::min(rect.width(), rect.height());
        QPainterPath path;
        path.addEllipse(QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side));
        return path;
    });
}

AnyShape AnyShape::roundedRectangle(qreal radius)
{
    return AnyShape([radius](const QRectF& rect) {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        return path;
    });
}
