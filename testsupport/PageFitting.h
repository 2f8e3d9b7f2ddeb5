#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where a page of a deck lies when it is drawn fitted into a rectangle (the stage's slide card,
// the audience display): the largest rectangle of the page's shape, centred. Tests read pixels and
// aim the pointer at points of the page through these.
namespace PageFitting {

inline QRectF fitted(const QSizeF& pageSize, const QRectF& into)
{
    QSizeF page = pageSize;
    page.scale(into.size(), Qt::KeepAspectRatio);
    QRectF rect(QPointF(0, 0), page);
    rect.moveCenter(into.center());
    return rect;
}

// The point at fractions `x` of the page's width and `y` of its height from its top-left corner.
inline QPointF at(const QRectF& page, double x, double y)
{
    return page.topLeft() + QPointF(page.width() * x, page.height() * y);
}

} // namespace PageFitting
