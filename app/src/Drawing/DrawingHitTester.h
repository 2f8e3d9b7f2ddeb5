#pragma once

#include <QuorlinCore/Drawing/DrawnItem.h>

#include <QList>
#include <QPointF>

class DrawingCanvasGeometry;

// Decides whether a point of a canvas touches a drawn item, in the canvas's own points: the item
// is mapped with the canvas's geometry and stroke widths count as drawn. The select tool asks with
// a tolerance of 8 points, the eraser with its radius. Pure.
class DrawingHitTester {
public:
    explicit DrawingHitTester(const DrawingCanvasGeometry& geometry);

    bool hitTest(const DrawnItem& item, QPointF point, qreal tolerance) const;

    // Distance from p to the closed segment ab.
    static qreal distancePointToSegment(QPointF p, QPointF a, QPointF b);
    // Crossing-number (even-odd) test.
    static bool pointInPolygon(QPointF point, const QList<QPointF>& polygon);

private:
    bool hitShape(const DrawnItem& item, const DrawShape& shape, QPointF p, qreal t, qreal rw) const;
    bool hitBox(const QRectF& rect, bool filled, QPointF p, qreal t, qreal rw) const;

    const DrawingCanvasGeometry& geometry_;
};
