#include "Drawing/DrawingCanvasGeometry.h"

#include <algorithm>

DrawingCanvasGeometry::DrawingCanvasGeometry(
    NormalizedSlideSpace space, QScreen* screen, std::function<QRectF()> bounds)
    : space_(space)
    , screen_(screen)
    , bounds_(std::move(bounds))
{
}

QRectF DrawingCanvasGeometry::contentRect() const
{
    return space_.contentRect(screen_.data(), bounds_());
}

QPointF DrawingCanvasGeometry::toLogical(QPointF local) const
{
    return NormalizedSlideSpace::normalizedPoint(local, contentRect());
}

QPointF DrawingCanvasGeometry::toLocal(QPointF logical) const
{
    return NormalizedSlideSpace::project(logical, contentRect());
}

qreal DrawingCanvasGeometry::toLogicalLength(qreal localLength) const
{
    return localLength / NormalizedSlideSpace::unitLength(contentRect());
}

qreal DrawingCanvasGeometry::toLocalLength(qreal logicalLength) const
{
    return logicalLength * NormalizedSlideSpace::unitLength(contentRect());
}

QList<QPointF> DrawingCanvasGeometry::localPoints(const QList<QPointF>& logical) const
{
    const QRectF rect = contentRect();
    QList<QPointF> local;
    local.reserve(logical.size());
    for (const QPointF& p : logical)
        local.append(NormalizedSlideSpace::project(p, rect));
    return local;
}

QList<QPointF> DrawingCanvasGeometry::logicalPoints(const QList<QPointF>& local) const
{
    const QRectF rect = contentRect();
    QList<QPointF> logical;
    logical.reserve(local.size());
    for (const QPointF& p : local)
        logical.append(NormalizedSlideSpace::normalizedPoint(p, rect));
    return logical;
}

QRectF DrawingCanvasGeometry::localRect(QPointF logicalA, QPointF logicalB) const
{
    const QPointF a = toLocal(logicalA);
    const QPointF b = toLocal(logicalB);
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
        QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

qreal DrawingCanvasGeometry::renderedLineWidth(const DrawnItem& item) const
{
    if (item.shape().kind() == DrawShape::Kind::highlighter)
        return std::max<qreal>(18, toLocalLength(item.lineWidth() * 4));
    return toLocalLength(item.lineWidth());
}

QPointF DrawingCanvasGeometry::localHandlePoint(SelectionResizeHandle handle, const QRectF& localRect)
{
    // Handles are named in y-up space; local points grow downward, so mirror y inside the rect.
    const QPointF yUp = SelectionResizeHandles::anchorPoint(handle, localRect);
    return QPointF(yUp.x(), localRect.top() + localRect.bottom() - yUp.y());
}
