#include "Drawing/DrawingHitTester.h"

#include "Drawing/DrawingCanvasGeometry.h"

#include <QuorlinCore/Fonts/DrawFontOption.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Rectangle containment with the minimum edges inside and the maximum edges outside; an empty or
// inverted rectangle contains nothing.
bool containsHalfOpen(const QRectF& rect, QPointF p)
{
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return false;
    return p.x() >= rect.left() && p.x() < rect.right() && p.y() >= rect.top() && p.y() < rect.bottom();
}

qreal hitTestDistance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

template <typename TwoPoint> QRectF boxOf(const DrawingCanvasGeometry& geometry, const TwoPoint* shape)
{
    return geometry.localRect(shape->from, shape->to);
}

// The font rendering uses for a text of `size` points.
QFont measuringFont(const std::optional<QString>& name, qreal size)
{
    QFont font = DrawFontOption::resolveFont(name, size, QFont::DemiBold);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 72;
    font.setPointSizeF(size * 72.0 / std::max<qreal>(1, dpi));
    return font;
}

} // namespace

DrawingHitTester::DrawingHitTester(const DrawingCanvasGeometry& geometry)
    : geometry_(geometry)
{
}

qreal DrawingHitTester::distancePointToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const qreal l2 = d.x() * d.x() + d.y() * d.y();
    if (l2 < 0.0001)
        return hitTestDistance(p, a);
    const qreal u = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / l2, 0.0, 1.0);
    return hitTestDistance(p, a + u * d);
}

bool DrawingHitTester::pointInPolygon(QPointF p, const QList<QPointF>& polygon)
{
    if (polygon.isEmpty())
        return false;
    bool inside = false;
    qsizetype j = polygon.size() - 1;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF& pi = polygon.at(i);
        const QPointF& pj = polygon.at(j);
        if ((p.y() < pi.y()) != (p.y() < pj.y())
            && p.x() < pi.x() + (p.y() - pi.y()) * (pj.x() - pi.x()) / (pj.y() - pi.y()))
            inside = !inside;
        j = i;
    }
    return inside;
}

bool DrawingHitTester::hitTest(const DrawnItem& item, QPointF point, qreal tolerance) const
{
    return hitShape(item, item.shape(), point, tolerance, geometry_.renderedLineWidth(item));
}

bool DrawingHitTester::hitBox(const QRectF& rect, bool filled, QPointF p, qreal t, qreal rw) const
{
    if (filled)
        return containsHalfOpen(rect.adjusted(-t, -t, t, t), p);
    const qreal band = t + rw / 2;
    return containsHalfOpen(rect.adjusted(-band, -band, band, band), p)
        && !containsHalfOpen(rect.adjusted(band, band, -band, -band), p);
}

bool DrawingHitTester::hitShape(const DrawnItem& item, const DrawShape& shape, QPointF p, qreal t, qreal rw) const
{
    const auto nearAnyPoint = [&](const QList<QPointF>& logical, qreal limit) {
        for (const QPointF& local : geometry_.localPoints(logical)) {
            if (hitTestDistance(local, p) < limit)
                return true;
        }
        return false;
    };
    const auto nearSegment = [&](QPointF from, QPointF to) {
        return distancePointToSegment(p, geometry_.toLocal(from), geometry_.toLocal(to)) < t + rw / 2;
    };

    switch (shape.kind()) {
    case DrawShape::Kind::brush:
        return nearAnyPoint(shape.as<DrawShape::Brush>()->points, t);
    case DrawShape::Kind::highlighter:
        return nearAnyPoint(shape.as<DrawShape::Highlighter>()->points, std::max(t, rw / 2));
    case DrawShape::Kind::line:
        return nearSegment(shape.as<DrawShape::Line>()->from, shape.as<DrawShape::Line>()->to);
    case DrawShape::Kind::arrow:
        return nearSegment(shape.as<DrawShape::Arrow>()->from, shape.as<DrawShape::Arrow>()->to);
    case DrawShape::Kind::rect:
        return hitBox(boxOf(geometry_, shape.as<DrawShape::Rect>()), item.filled(), p, t, rw);
    case DrawShape::Kind::diamond:
        return hitBox(boxOf(geometry_, shape.as<DrawShape::Diamond>()), item.filled(), p, t, rw);
    case DrawShape::Kind::ellipse: {
        const QRectF rect = boxOf(geometry_, shape.as<DrawShape::Ellipse>());
        if (!(rect.width() > 0) || !(rect.height() > 0))
            return false;
        const qreal band = t + rw / 2;
        const QPointF c = rect.center();
        const qreal rx = rect.width() / 2;
        const qreal ry = rect.height() / 2;
        const qreal dx = (p.x() - c.x()) / rx;
        const qreal dy = (p.y() - c.y()) / ry;
        const qreal v = dx * dx + dy * dy;
        const qreal k = band / std::max(rx, ry);
        return item.filled() ? v <= 1 + k : std::abs(v - 1) <= 2 * k;
    }
    case DrawShape::Kind::polygon: {
        const QList<QPointF> vertices = geometry_.localPoints(shape.as<DrawShape::Polygon>()->points);
        if (vertices.size() < 2)
            return false;
        for (qsizetype i = 0; i < vertices.size(); ++i) {
            const QPointF& a = vertices.at(i);
            const QPointF& b = vertices.at((i + 1) % vertices.size());
            if (distancePointToSegment(p, a, b) < t + rw / 2)
                return true;
        }
        return item.filled() && pointInPolygon(p, vertices);
    }
    case DrawShape::Kind::numberStamp: {
        const auto* stamp = shape.as<DrawShape::NumberStamp>();
        return hitTestDistance(p, geometry_.toLocal(stamp->center)) < t + geometry_.toLocalLength(stamp->radius);
    }
    case DrawShape::Kind::text: {
        const auto* text = shape.as<DrawShape::Text>();
        const qreal size = std::max<qreal>(8, geometry_.toLocalLength(text->fontSize));
        const QFontMetricsF metrics(measuringFont(text->fontName, size));
        const qreal w = metrics.horizontalAdvance(text->content);
        const qreal h = metrics.height();
        // The origin is the bottom-left corner of the text's box; the box rises above it.
        const QPointF o = geometry_.toLocal(text->origin);
        return containsHalfOpen(QRectF(o.x() - t, o.y() - h - t, w + 2 * t, h + 2 * t), p);
    }
    case DrawShape::Kind::recognized:
        return hitShape(item, *shape.as<DrawShape::Recognized>()->shape, p, t, rw);
    case DrawShape::Kind::spotlightBox: {
        const QRectF rect = boxOf(geometry_, shape.as<DrawShape::SpotlightBox>());
        const qreal band = t + 2;
        return containsHalfOpen(rect.adjusted(-band, -band, band, band), p)
            && !containsHalfOpen(rect.adjusted(band, band, -band, -band), p);
    }
    }
    return false;
}
