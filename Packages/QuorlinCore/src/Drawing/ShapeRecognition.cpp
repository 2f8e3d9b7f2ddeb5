#include "Drawing/ShapeRecognition.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr qreal tiny = 0.0001;

qreal distance(QPointF a, QPointF b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// Perpendicular distance of p to the line through a and b; the plain distance to a when the
// chord is (nearly) a point.
qreal distanceToLine(QPointF p, QPointF a, QPointF b)
{
    const qreal dx = b.x() - a.x();
    const qreal dy = b.y() - a.y();
    const qreal length = std::hypot(dx, dy);
    if (length <= tiny)
        return distance(p, a);
    return std::abs(dy * (p.x() - a.x()) - dx * (p.y() - a.y())) / length;
}

qreal distanceToSegment(QPointF p, QPointF a, QPointF c)
{
    const qreal dx = c.x() - a.x();
    const qreal dy = c.y() - a.y();
    const qreal lengthSquared = dx * dx + dy * dy;
    if (lengthSquared <= tiny)
        return distance(p, a);
    const qreal t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / lengthSquared, 0.0, 1.0);
    return distance(p, QPointF(a.x() + t * dx, a.y() + t * dy));
}

// Angle at `vertex` between the edges to `previous` and `next` (π means straight). Only valid
// when both edges are longer than `tiny`.
qreal angleAt(QPointF previous, QPointF vertex, QPointF next)
{
    const QPointF u = previous - vertex;
    const QPointF v = next - vertex;
    const qreal cosine = (u.x() * v.x() + u.y() * v.y()) / (std::hypot(u.x(), u.y()) * std::hypot(v.x(), v.y()));
    return std::acos(std::clamp(cosine, -1.0, 1.0));
}

int countPointsNear(const QList<QPointF>& points, const QPointF (&references)[4], qreal threshold)
{
    int count = 0;
    for (const QPointF& reference : references) {
        const bool hit = std::any_of(
            points.begin(), points.end(), [&](const QPointF& p) { return distance(p, reference) < threshold; });
        if (hit)
            ++count;
    }
    return count;
}

} // namespace

std::optional<DrawShape> ShapeRecognition::recognize(const QList<QPointF>& points)
{
    if (points.size() < 10)
        return std::nullopt;

    const QRectF box = boundingBox(points);
    const qreal minSide = std::min(box.width(), box.height());
    const qreal maxSide = std::max(box.width(), box.height());
    if (maxSide < 24)
        return std::nullopt;

    const qreal length = pathLength(points);
    if (length <= 1)
        return std::nullopt;

    const QPointF first = points.first();
    const QPointF last = points.last();
    const qreal closure = distance(first, last) / length;

    if (closure > 0.22) {
        qreal largest = 0;
        for (const QPointF& p : points)
            largest = std::max(largest, distanceToLine(p, first, last));
        if (largest < std::max<qreal>(8, 0.12 * minSide))
            return DrawShape::line(first, last);
        return std::nullopt;
    }

    if (minSide < 12)
        return std::nullopt;

    const qreal eps = std::max<qreal>(0.045 * minSide, 6);
    const qreal spacing = std::max<qreal>(0.08 * minSide, 10);
    const QList<QPointF> vertices = simplifiedPolygonVertices(points, eps, spacing);
    const int k = vertices.size();
    const qreal aspect = box.width() / std::max<qreal>(box.height(), 1);
    const qreal fit = ellipseFitScore(points, box);
    int sharp = 0;
    qreal outline = std::numeric_limits<qreal>::max();
    if (k >= 3) {
        sharp = countSharpCorners(vertices, 2.85);
        outline = averageDistanceToPolygon(points, vertices) / minSide;
    }
    const bool wide = aspect > 0.3 && aspect < 3.5;
    const bool aspectOK = aspect > 0.25 && aspect < 4;
    const bool good = aspectOK && fit < 0.16;
    const int k3 = k / 3;
    const int k2 = k / 2;

    const auto ellipse = [&] { return DrawShape::ellipse(box.topLeft(), box.bottomRight()); };
    const auto polygon = [&] { return DrawShape::polygon(vertices); };
    const auto fallback = [&]() -> std::optional<DrawShape> {
        if (wide && fit < 0.26)
            return ellipse();
        if (outline < 0.06)
            return polygon();
        return std::nullopt;
    };
    const auto late = [&]() -> std::optional<DrawShape> {
        if (k >= 5 && k <= 8 && outline < 0.05 && fit > 0.09)
            return polygon();
        return fallback();
    };

    if (k <= 2) {
        if (wide && fit < 0.26)
            return ellipse();
        return std::nullopt;
    }
    if (k == 3)
        return polygon();
    if (k >= 7 && aspectOK && fit < 0.12)
        return ellipse();
    if (k == 4) {
        const qreal tolerance = std::max(0.16 * minSide, 1.8 * eps);
        const int corners = countPointsNearBoxCorners(vertices, box, tolerance);
        const int midpoints = countPointsNearBoxEdgeMidpoints(vertices, box, tolerance);
        if (corners == 4 && midpoints <= 2)
            return DrawShape::rect(box.topLeft(), box.bottomRight());
        if (midpoints == 4 && corners <= 1)
            return DrawShape::diamond(box.topLeft(), box.bottomRight());
        if (outline < 0.05)
            return polygon();
        if (good && sharp <= 2)
            return ellipse();
        return fallback();
    }
    if (k >= 11) {
        if (good && sharp <= k3)
            return ellipse();
        return fallback();
    }
    if (k >= 5 && k <= 8 && outline < 0.045 && sharp >= 4) {
        if (fit > 0.1)
            return polygon();
        if (k <= 6)
            return polygon();
        if (outline < 0.03 && sharp >= k2 && fit > 0.08)
            return polygon();
        return late();
    }
    if (outline >= 0.03) {
        if (good && sharp <= (k == 5 ? 2 : k3))
            return ellipse();
        return late();
    }
    if (k == 5) {
        if (sharp <= 2)
            return good ? std::optional<DrawShape>(ellipse()) : late();
        return fit > 0.08 ? std::optional<DrawShape>(polygon()) : late();
    }
    if (sharp < k2) {
        if (good && sharp <= k3)
            return ellipse();
        return late();
    }
    return fit > 0.08 ? std::optional<DrawShape>(polygon()) : late();
}

QList<QPointF> ShapeRecognition::simplifiedPolygonVertices(
    const QList<QPointF>& points, qreal epsilon, qreal minimumSpacing)
{
    QList<QPointF> vertices = rdp(points, epsilon);
    if (vertices.size() >= 2 && distance(vertices.first(), vertices.last()) < minimumSpacing)
        vertices.removeLast();
    vertices = deduplicateNearbyPoints(vertices, 0.7 * minimumSpacing);
    vertices = removeNearlyCollinearPoints(vertices, 0.45 * minimumSpacing, 2.95);
    if (vertices.size() >= 3 && distance(vertices.first(), vertices.last()) < minimumSpacing)
        vertices.removeLast();
    return vertices;
}

QList<QPointF> ShapeRecognition::rdp(const QList<QPointF>& points, qreal epsilon)
{
    if (points.size() < 3)
        return points;
    const QPointF first = points.first();
    const QPointF last = points.last();
    qreal farthestDistance = -1;
    qsizetype farthest = 0;
    for (qsizetype i = 1; i + 1 < points.size(); ++i) {
        const qreal d = distanceToLine(points.at(i), first, last);
        if (d > farthestDistance) {
            farthestDistance = d;
            farthest = i;
        }
    }
    if (farthestDistance <= epsilon)
        return { first, last };
    QList<QPointF> left = rdp(points.mid(0, farthest + 1), epsilon);
    left.removeLast();
    return left + rdp(points.mid(farthest), epsilon);
}

QRectF ShapeRecognition::boundingBox(const QList<QPointF>& points)
{
    return DrawShape::boxOfPoints(points);
}

qreal ShapeRecognition::pathLength(const QList<QPointF>& points)
{
    qreal length = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        length += distance(points.at(i - 1), points.at(i));
    return length;
}

QList<QPointF> ShapeRecognition::deduplicateNearbyPoints(const QList<QPointF>& points, qreal minimumSpacing)
{
    if (points.isEmpty())
        return {};
    QList<QPointF> kept { points.first() };
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (distance(points.at(i), kept.last()) >= minimumSpacing)
            kept.append(points.at(i));
    }
    if (kept.size() >= 3 && distance(kept.last(), kept.first()) < minimumSpacing)
        kept.removeLast();
    return kept;
}

QList<QPointF> ShapeRecognition::removeNearlyCollinearPoints(
    const QList<QPointF>& vertices, qreal minimumSpacing, qreal straightAngleThreshold)
{
    QList<QPointF> v = vertices;
    if (v.size() < 4)
        return v;
    bool removed = true;
    while (removed && v.size() > 3) {
        removed = false;
        for (qsizetype i = 0; i < v.size(); ++i) {
            const QPointF previous = v.at((i + v.size() - 1) % v.size());
            const QPointF vertex = v.at(i);
            const QPointF next = v.at((i + 1) % v.size());
            const qreal a = distance(previous, vertex);
            const qreal b = distance(vertex, next);
            bool remove;
            if (a <= tiny || b <= tiny)
                remove = a < minimumSpacing || b < minimumSpacing || straightAngleThreshold < std::numbers::pi;
            else
                remove = a < minimumSpacing || b < minimumSpacing
                    || angleAt(previous, vertex, next) > straightAngleThreshold;
            if (remove) {
                v.removeAt(i);
                removed = true;
                break;
            }
        }
    }
    return v;
}

qreal ShapeRecognition::ellipseFitScore(const QList<QPointF>& points, const QRectF& bbox)
{
    const qreal a = bbox.width() / 2;
    const qreal b = bbox.height() / 2;
    if (a <= 1 || b <= 1)
        return std::numeric_limits<qreal>::max();
    if (points.isEmpty())
        return 0;
    const QPointF center = bbox.center();
    qreal sum = 0;
    for (const QPointF& p : points) {
        const qreal nx = (p.x() - center.x()) / a;
        const qreal ny = (p.y() - center.y()) / b;
        sum += std::abs(nx * nx + ny * ny - 1);
    }
    return sum / points.size();
}

int ShapeRecognition::countSharpCorners(const QList<QPointF>& vertices, qreal threshold)
{
    const qsizetype n = vertices.size();
    if (n < 3)
        return 0;
    int count = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF previous = vertices.at((i + n - 1) % n);
        const QPointF vertex = vertices.at(i);
        const QPointF next = vertices.at((i + 1) % n);
        if (distance(previous, vertex) > tiny && distance(vertex, next) > tiny) {
            if (angleAt(previous, vertex, next) < threshold)
                ++count;
        } else if (threshold > std::numbers::pi) {
            ++count;
        }
    }
    return count;
}

qreal ShapeRecognition::averageDistanceToPolygon(const QList<QPointF>& points, const QList<QPointF>& polygon)
{
    const qsizetype n = polygon.size();
    if (n < 3)
        return std::numeric_limits<qreal>::max();
    if (points.isEmpty())
        return 0;
    qreal sum = 0;
    for (const QPointF& p : points) {
        qreal nearest = std::numeric_limits<qreal>::max();
        for (qsizetype i = 0; i < n; ++i)
            nearest = std::min(nearest, distanceToSegment(p, polygon.at(i), polygon.at((i + 1) % n)));
        sum += nearest;
    }
    return sum / points.size();
}

int ShapeRecognition::countPointsNearBoxCorners(const QList<QPointF>& points, const QRectF& bbox, qreal threshold)
{
    const QPointF corners[4] = {
        { bbox.left(), bbox.top() },
        { bbox.right(), bbox.top() },
        { bbox.right(), bbox.bottom() },
        { bbox.left(), bbox.bottom() },
    };
    return countPointsNear(points, corners, threshold);
}

int ShapeRecognition::countPointsNearBoxEdgeMidpoints(const QList<QPointF>& points, const QRectF& bbox, qreal threshold)
{
    const QPointF c = bbox.center();
    const QPointF midpoints[4] = {
        { c.x(), bbox.top() },
        { bbox.right(), c.y() },
        { c.x(), bbox.bottom() },
        { bbox.left(), c.y() },
    };
    return countPointsNear(points, midpoints, threshold);
}
