#include "Design/SparkleShape.h"

#include <QPolygonF>

QPainterPath SparkleShape::path(const QRectF& rect)
{
    constexpr double k = 0.0625;
    const double w = rect.width();
    const double h = rect.height();
    const QPointF c = rect.center();
    const QPolygonF polygon{
        QPointF(c.x(), rect.top()),
        QPointF(c.x() + w * k, c.y() - h * k),
        QPointF(rect.right(), c.y()),
        QPointF(c.x() + w * k, c.y() + h * k),
        QPointF(c.x(), rect.bottom()),
        QPointF(c.x() - w * k, c.y() + h * k),
        QPointF(rect.left(), c.y()),
        QPointF(c.x() - w * k, c.y() - h * k),
    };
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}
