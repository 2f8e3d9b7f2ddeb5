#pragma once

#include <QuorlinCore/Drawing/DrawShape.h>

#include <QStringList>

#include <optional>

// Turns a finished freehand stroke into a clean line, rectangle, diamond, ellipse or polygon, or
// nothing when it fits none of them. Points are in screen points (every distance threshold is);
// the canvas converts the stroke there first and stores the result as a recognized shape that
// keeps the raw stroke. Pure functions, no state.
class ShapeRecognition {
public:
    ShapeRecognition() = delete;

    // Ctrl-R on a drawing canvas switches recognition on and off (key code of the R position).
    static constexpr int toggleShortcutKeyCode = 15;
    static inline const QString toggleShortcutKeyLabel = QStringLiteral("Ctrl+R");
    static inline const QStringList toggleShortcutKeyTokens = { QStringLiteral("Ctrl"), QStringLiteral("R") };

    // The recognized shape: a line from the first to the last point; a rect, diamond or ellipse
    // spanning the stroke's box; or a polygon through the simplified vertices.
    static std::optional<DrawShape> recognize(const QList<QPointF>& points);

    // Supporting steps, each pure.
    static QList<QPointF> simplifiedPolygonVertices(const QList<QPointF>& points, qreal epsilon, qreal minimumSpacing);
    // Ramer-Douglas-Peucker simplification.
    static QList<QPointF> rdp(const QList<QPointF>& points, qreal epsilon);
    static QRectF boundingBox(const QList<QPointF>& points);
    static qreal pathLength(const QList<QPointF>& points);
    static QList<QPointF> deduplicateNearbyPoints(const QList<QPointF>& points, qreal minimumSpacing);
    static QList<QPointF> removeNearlyCollinearPoints(
        const QList<QPointF>& vertices, qreal minimumSpacing, qreal straightAngleThreshold);
    // Mean |(dx/a)² + (dy/b)² - 1| over the points against the ellipse inscribed in `bbox`; lower
    // is a better fit.
    static qreal ellipseFitScore(const QList<QPointF>& points, const QRectF& bbox);
    // Vertices of the closed polygon whose inner angle is below `threshold` (radians).
    static int countSharpCorners(const QList<QPointF>& vertices, qreal threshold);
    // Mean distance of the points to the nearest edge of the closed polygon.
    static qreal averageDistanceToPolygon(const QList<QPointF>& points, const QList<QPointF>& polygon);
    // How many of the box's four corners (or edge midpoints) have a point closer than `threshold`.
    static int countPointsNearBoxCorners(const QList<QPointF>& points, const QRectF& bbox, qreal threshold);
    static int countPointsNearBoxEdgeMidpoints(const QList<QPointF>& points, const QRectF& bbox, qreal threshold);
};
