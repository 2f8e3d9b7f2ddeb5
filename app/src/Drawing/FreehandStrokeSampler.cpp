#include "Drawing/FreehandStrokeSampler.h"

#include "Drawing/DrawingCanvasGeometry.h"

#include <algorithm>
#include <cmath>

void FreehandStrokeSampler::append(QPointF p, QList<QPointF>& stroke, const DrawingCanvasGeometry& geometry)
{
    if (stroke.isEmpty()) {
        stroke.append(p);
        return;
    }
    const QPointF q = stroke.last();
    const QPointF localStep = geometry.toLocal(p) - geometry.toLocal(q);
    const qreal d = std::hypot(localStep.x(), localStep.y());
    if (d < minimumPointSpacing)
        return;
    const int n = int(d / interpolationSpacing);
    if (n >= 2) {
        const int m = std::min(n, maxInterpolatedSegments);
        for (int i = 1; i < m; ++i)
            stroke.append(q + (p - q) * (qreal(i) / m));
    }
    stroke.append(p);
}
