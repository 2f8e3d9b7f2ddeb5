#pragma once

#include <QList>
#include <QPointF>

class DrawingCanvasGeometry;

// Thins and fills in the points of a freehand stroke as the pointer moves: a step shorter than
// 0.7 view points is dropped, and a long jump gets evenly spaced points about 5 view points apart
// (at most 11) before the new point, so fast strokes stay smooth. Distances are measured in view
// points; the points are logical.
class FreehandStrokeSampler {
public:
    static constexpr qreal minimumPointSpacing = 0.7;
    static constexpr qreal interpolationSpacing = 5;
    static constexpr int maxInterpolatedSegments = 12;

    FreehandStrokeSampler() = delete;

    static void append(QPointF logicalPoint, QList<QPointF>& stroke, const DrawingCanvasGeometry& geometry);
};
