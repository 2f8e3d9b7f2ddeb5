#include "Drawing/DrawingCanvasRenderer.h"

#include "Drawing/DrawingCanvasGeometry.h"
#include "Drawing/DrawingLiveStroke.h"

#include <QuorlinCore/Drawing/SlideComposer.h>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor selectionColor = QColor::fromRgbF(0.416f, 0.333f, 0.878f);
const QColor eraserColor = QColor::fromRgbF(1.0f, 0.231f, 0.188f);

QColor rendererWithAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// A pen whose dashes are given in painter units (QPen counts them in pen widths).
QPen dashedPen(const QColor& color, qreal width, const QList<qreal>& dashes, Qt::PenCapStyle cap = Qt::FlatCap,
    Qt::PenJoinStyle join = Qt::MiterJoin)
{
    QPen pen(color, width, Qt::SolidLine, cap, join);
    if (!dashes.isEmpty()) {
        QList<qreal> pattern;
        for (qreal length : dashes)
            pattern.append(length / std::max<qreal>(width, 0.001));
        pen.setDashPattern(pattern);
    }
    return pen;
}

bool rendererIsSpotlight(const DrawnItem& item)
{
    return item.shape().kind() == DrawShape::Kind::spotlightBox;
}

} // namespace

void DrawingCanvasRenderer::paint(
    QPainter& painter, const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry)
{
    paintCommitted(painter, frame, geometry);
    paintLive(painter, frame, geometry);
}

void DrawingCanvasRenderer::paintCommitted(
    QPainter& painter, const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry)
{
    if (!frame.active)
        return;
    const QRectF bounds = geometry.bounds();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (frame.tool != DrawingTool::select)
        painter.fillRect(bounds, QColor::fromRgbF(0, 0, 0, float(toolTintAlpha)));

    const QList<Spotlight> spotlights = collectSpotlightRects(frame, geometry);
    if (!spotlights.isEmpty())
        drawSpotlightMask(painter, spotlights, bounds);

    const SlideComposer::Mapping mapping = geometry.mapping();
    for (const DrawnItem& item : frame.items) {
        if (!rendererIsSpotlight(item))
            SlideComposer::drawItem(item, painter, mapping, frame.now);
    }
    painter.restore();
}

void DrawingCanvasRenderer::paintLive(QPainter& painter, const DrawingCanvasFrame& frame,
    const DrawingCanvasGeometry& geometry, DrawingLiveStroke* stroke)
{
    if (!frame.active)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (frame.liveItem && !rendererIsSpotlight(*frame.liveItem)) {
        const SlideComposer::Mapping mapping = geometry.mapping();
        if (!stroke || !stroke->paint(painter, *frame.liveItem, mapping, frame.now))
            SlideComposer::drawItem(*frame.liveItem, painter, mapping, frame.now);
    }

    if (!frame.polygon.isEmpty())
        drawPolygonPreview(painter, frame, geometry);
    if (frame.tool == DrawingTool::eraser && frame.eraserHover)
        drawEraserPreview(painter, *frame.eraserHover);
    if (frame.tool == DrawingTool::select && frame.selectedItem)
        drawSelectionOverlay(painter, *frame.selectedItem, geometry);

    painter.restore();
}

QList<DrawingCanvasRenderer::Spotlight> DrawingCanvasRenderer::collectSpotlightRects(
    const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry)
{
    QList<Spotlight> spotlights;
    const auto add = [&](const DrawnItem& item) {
        if (const auto* box = item.shape().as<DrawShape::SpotlightBox>())
            spotlights.append({ geometry.localRect(box->from, box->to), item.currentAlpha(frame.now) });
    };
    for (const DrawnItem& item : frame.items)
        add(item);
    if (frame.liveItem)
        add(*frame.liveItem);
    return spotlights;
}

void DrawingCanvasRenderer::drawSpotlightMask(
    QPainter& painter, const QList<Spotlight>& spotlights, const QRectF& bounds)
{
    QList<Spotlight> kept;
    for (const Spotlight& spotlight : spotlights) {
        if (spotlight.rect.width() > 1 && spotlight.rect.height() > 1)
            kept.append(spotlight);
    }
    if (kept.isEmpty())
        return;
    qreal strongest = 0;
    for (const Spotlight& spotlight : kept)
        strongest = std::max(strongest, spotlight.alpha);

    painter.save();
    QPainterPath mask;
    mask.setFillRule(Qt::OddEvenFill);
    mask.addRect(bounds);
    for (const Spotlight& spotlight : kept)
        mask.addRect(spotlight.rect);
    painter.fillPath(mask, QColor::fromRgbF(0, 0, 0, float(0.55 * strongest)));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(0.7 * strongest)), 2));
    painter.setBrush(Qt::NoBrush);
    for (const Spotlight& spotlight : kept)
        painter.drawRect(spotlight.rect);
    painter.restore();
}

void DrawingCanvasRenderer::drawPolygonPreview(
    QPainter& painter, const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry)
{
    const DrawingCanvasFrame::PolygonStyle& style = frame.polygonStyle;
    const qreal width = geometry.toLocalLength(style.lineWidth);
    const QList<QPointF> vertices = geometry.localPoints(frame.polygon);
    const std::optional<QPointF> hover
        = frame.polygonHover ? std::optional<QPointF>(geometry.toLocal(*frame.polygonHover)) : std::nullopt;

    painter.save();
    painter.setOpacity(std::clamp<qreal>(style.opacity, 0, 1));
    const QList<qreal> dashes = SlideComposer::dashLengths(style.lineStyle, std::max<qreal>(1, width));
    const QPen pen = dashedPen(style.color, width, dashes, style.cornerRound ? Qt::RoundCap : Qt::FlatCap,
        style.cornerRound ? Qt::RoundJoin : Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    if (vertices.size() >= 2)
        painter.drawPolyline(QPolygonF(vertices));

    if (hover && !vertices.isEmpty()) {
        painter.save();
        QPen band = dashedPen(rendererWithAlpha(style.color, 0.65), width, { 5, 4 }, pen.capStyle(), pen.joinStyle());
        painter.setPen(band);
        painter.drawLine(vertices.last(), *hover);
        painter.restore();
    }

    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.color);
    for (const QPointF& vertex : vertices)
        painter.drawEllipse(vertex, 3, 3);
    painter.restore();

    if (vertices.size() > 2) {
        const QPointF first = vertices.first();
        const bool closing
            = hover && std::hypot(hover->x() - first.x(), hover->y() - first.y()) < polygonCloseThreshold;
        const qreal radius = closing ? 9 : 7;
        QPen mark = dashedPen(closing ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.5f), closing ? 2.5 : 1.5,
            dashes, pen.capStyle(), pen.joinStyle());
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(first, radius, radius);
    }
    painter.restore();
}

void DrawingCanvasRenderer::drawEraserPreview(QPainter& painter, QPointF center)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.08f));
    painter.drawEllipse(center, eraserRadius, eraserRadius);
    painter.setPen(dashedPen(rendererWithAlpha(eraserColor, 0.9), 1.5, { 4, 3 }));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(center, eraserRadius, eraserRadius);
    painter.restore();
}

void DrawingCanvasRenderer::drawSelectionOverlay(
    QPainter& painter, const DrawnItem& item, const DrawingCanvasGeometry& geometry)
{
    const QRectF logicalBox = item.shape().boundingBox();
    const QRectF box = geometry.localRect(logicalBox.topLeft(), logicalBox.bottomRight()).adjusted(-4, -4, 4, 4);
    painter.save();
    painter.setOpacity(1);
    painter.setPen(dashedPen(rendererWithAlpha(selectionColor, 0.95), 1.2, { 4, 3 }));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.setPen(QPen(selectionColor, 1.2));
    painter.setBrush(QColor(Qt::white));
    const qreal radius = selectionHandleSize / 2;
    for (SelectionResizeHandle handle : allCases<SelectionResizeHandle>())
        painter.drawEllipse(DrawingCanvasGeometry::localHandlePoint(handle, box), radius, radius);
    painter.restore();
}
