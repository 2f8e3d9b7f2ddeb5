#include "CapturePanel/TileIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// One grid unit of a canvas.
struct Grid {
    qreal u;
    explicit Grid(const QSizeF& canvas)
        : u(canvas.width() / 24.0)
    {
    }
    QPointF p(qreal x, qreal y) const { return { x * u, y * u }; }
    QRectF r(qreal x, qreal y, qreal w, qreal h) const { return { x * u, y * u, w * u, h * u }; }
};

QPen linePen(const QColor& color, qreal width, Qt::PenJoinStyle join = Qt::RoundJoin)
{
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, join);
    pen.setMiterLimit(10);
    return pen;
}

void stroke(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void segment(QPainterPath& path, const Grid& g, qreal x1, qreal y1, qreal x2, qreal y2)
{
    path.moveTo(g.p(x1, y1));
    path.lineTo(g.p(x2, y2));
}

// Keeps the painter's state around one icon.
struct Scope {
    QPainter& painter;
    explicit Scope(QPainter& p)
        : painter(p)
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
    }
    ~Scope() { painter.restore(); }
};

} // namespace

void SunIcon::draw(QPainter& painter, const QSizeF& canvas, const QColor& color)
{
    Scope scope(painter);
    const Grid g(canvas);
    const QPen pen = linePen(color, 1.6);
    QPainterPath disc;
    disc.addEllipse(g.r(8, 8, 8, 8));
    stroke(painter, disc, pen);
    QPainterPath rays;
    segment(rays, g, 12, 3, 12, 5);
    segment(rays, g, 12, 19, 12, 21);
    segment(rays, g, 3, 12, 5, 12);
    segment(rays, g, 19, 12, 21, 12);
    segment(rays, g, 5.6, 5.6, 7, 7);
    segment(rays, g, 17, 17, 18.4, 18.4);
    segment(rays, g, 5.6, 18.4, 7, 17);
    segment(rays, g, 17, 7, 18.4, 5.6);
    stroke(painter, rays, pen);
}

void MagnifierIcon::draw(QPainter& painter, const QSizeF& canvas, const QColor& color)
{
    Scope scope(painter);
    const Grid g(canvas);
    const QPen pen = linePen(color, 1.8);
    QPainterPath lens;
    lens.addEllipse(g.r(5, 5, 12, 12));
    stroke(painter, lens, pen);
    QPainterPath plus;
    segment(plus, g, 8, 11, 14, 11);
    segment(plus, g, 11, 8, 11, 14);
    stroke(painter, plus, pen);
    QPainterPath handle;
    segment(handle, g, 15.5, 15.5, 20, 20);
    stroke(painter, handle, pen);
}

void PenIcon::draw(QPainter& painter, const QSizeF& canvas, const QColor& color)
{
    Scope scope(painter);
    const Grid g(canvas);
    const QPen pen = linePen(color, 1.8);
    QPainterPath body;
    body.moveTo(g.p(5, 19));
    body.lineTo(g.p(5, 16));
    body.lineTo(g.p(15, 6));
    body.lineTo(g.p(18, 9));
    body.lineTo(g.p(8, 19));
    body.closeSubpath();
    stroke(painter, body, pen);
    QPainterPath edge;
    segment(edge, g, 13, 8, 16, 11);
    stroke(painter, edge, pen);
}

void CropIcon::draw(QPainter& painter, const QSizeF& canvas, const QColor& color)
{
    Scope scope(painter);
    const Grid g(canvas);
    QPainterPath corners;
    corners.moveTo(g.p(6, 2));
    corners.lineTo(g.p(6, 16));
    corners.quadTo(g.p(6, 18), g.p(8, 18));
    corners.lineTo(g.p(22, 18));
    corners.moveTo(g.p(2, 6));
    corners.lineTo(g.p(16, 6));
    corners.quadTo(g.p(18, 6), g.p(18, 8));
    corners.lineTo(g.p(18, 22));
    stroke(painter, corners, linePen(color, 1.9));
}

void WindowCaptureIcon::draw(QPainter& painter, const QSizeF& canvas, const QColor& color)
{
    Scope scope(painter);
    const Grid g(canvas);
    QPainterPath frame;
    frame.addRoundedRect(g.r(3, 5, 18, 15), 2.4 * g.u, 2.4 * g.u);
    stroke(painter, frame, linePen(color, 1.9));
    QPainterPath titleBar;
    segment(titleBar, g, 3, 9, 21, 9);
    stroke(painter, titleBar, linePen(color, 1.5, Qt::MiterJoin));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const qreal x : { 5.3, 7.8, 10.3 }) {
        QPainterPath dot;
        dot.addEllipse(g.r(x, 6.8, 1.15, 1.15));
        painter.drawPath(dot);
    }
}

void FullFrameIcon::draw(QPainter& painter, const QSizeF& canvas, const QColor& color)
{
    Scope scope(painter);
    const Grid g(canvas);
    constexpr qreal width = 1.9;
    QPen pen = linePen(color, width);
    // Qt measures dashes in pen widths; the pattern is 2.5 points on, 2.5 off.
    pen.setDashPattern({ 2.5 / width, 2.5 / width });
    pen.setDashOffset(0);
    QPainterPath frame;
    frame.addRoundedRect(g.r(3.5, 3.5, 17, 17), 1.5, 1.5);
    stroke(painter, frame, pen);
}

void ScrollIcon::draw(QPainter& painter, const QSizeF& canvas, const QColor& color)
{
    Scope scope(painter);
    const Grid g(canvas);
    QPainterPath arrows;
    segment(arrows, g, 12, 3, 12, 21);
    arrows.moveTo(g.p(7, 7));
    arrows.lineTo(g.p(12, 3));
    arrows.lineTo(g.p(17, 7));
    arrows.moveTo(g.p(7, 17));
    arrows.lineTo(g.p(12, 21));
    arrows.lineTo(g.p(17, 17));
    stroke(painter, arrows, linePen(color, 1.9));
}
