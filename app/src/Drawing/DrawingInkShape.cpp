#include "Drawing/DrawingInkShape.h"

#include "Drawing/DrawingCanvasGeometry.h"
#include "Drawing/DrawingCanvasRenderer.h"

#include <QuorlinCore/Drawing/SlideComposer.h>

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace {

bool isSpotlight(const DrawnItem& item)
{
    return item.shape().kind() == DrawShape::Kind::spotlightBox;
}

// Where an item's pixels can lie: its box, half its pen, the widest dot or arrow head.
QRect itemArea(const DrawnItem& item, const DrawingCanvasGeometry& geometry)
{
    const QRectF box = item.shape().boundingBox();
    const qreal width = geometry.renderedLineWidth(item);
    const qreal margin = width / 2 + std::max<qreal>(12, 3 * width) + 2;
    return geometry.localRect(box.topLeft(), box.bottomRight())
        .adjusted(-margin, -margin, margin, margin)
        .toAlignedRect();
}

} // namespace

QRegion DrawingInkShape::coverage(const QRect& area, const std::function<void(QPainter&)>& paint)
{
    if (area.isEmpty())
        return {};
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.translate(-area.topLeft());
        paint(painter);
    }
    QImage mask(area.size(), QImage::Format_MonoLSB);
    mask.setColorCount(2);
    mask.setColor(0, qRgb(255, 255, 255));
    mask.setColor(1, qRgb(0, 0, 0));
    mask.fill(0);
    bool any = false;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uchar* bits = mask.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(row[x]) >= alphaThreshold) {
                bits[x >> 3] |= uchar(1u << (x & 7));
                any = true;
            }
        }
    }
    if (!any)
        return {};
    // A bitmap's set (colour 1) pixels make the region.
    return QRegion(QBitmap::fromImage(mask)).translated(area.topLeft());
}

QRegion DrawingInkShape::committedRegion(
    const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry, const QRect& bounds)
{
    // Fading items change with time: measured afresh, like the live part.
    const bool keep = std::none_of(frame.items.cbegin(), frame.items.cend(),
        [](const DrawnItem& item) { return item.lifetime().has_value(); });
    const QRectF content = geometry.contentRect();
    if (keep && valid_ && bounds_ == bounds && content_ == content && items_.isSharedWith(frame.items))
        return committed_;
    QRegion region;
    const SlideComposer::Mapping mapping = geometry.mapping();
    for (const DrawnItem& item : frame.items) {
        if (isSpotlight(item))
            continue;
        const QRect area = itemArea(item, geometry).intersected(bounds);
        region += coverage(area, [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            SlideComposer::drawItem(item, painter, mapping, frame.now);
        });
    }
    valid_ = keep;
    items_ = frame.items;
    bounds_ = bounds;
    content_ = content;
    committed_ = region;
    return region;
}

QRegion DrawingInkShape::region(
    const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry, const QRect& bounds)
{
    if (!frame.active)
        return {};
    QRegion region = committedRegion(frame, geometry, bounds);

    // The live part: the renderer's own drawing of it, over the area it can reach.
    DrawingCanvasFrame live = frame;
    live.items.clear();
    QRect area;
    if (live.liveItem && !isSpotlight(*live.liveItem))
        area |= itemArea(*live.liveItem, geometry);
    if (!live.polygon.isEmpty()) {
        QList<QPointF> points = geometry.localPoints(live.polygon);
        if (live.polygonHover)
            points.append(geometry.toLocal(*live.polygonHover));
        const qreal margin = geometry.toLocalLength(live.polygonStyle.lineWidth) / 2 + 12;
        area |= QPolygonF(points).boundingRect().adjusted(-margin, -margin, margin, margin).toAlignedRect();
    }
    if (live.tool == DrawingTool::eraser && live.eraserHover) {
        const qreal r = DrawingCanvasRenderer::eraserRadius + 4;
        area |= QRectF(*live.eraserHover - QPointF(r, r), QSizeF(2 * r, 2 * r)).toAlignedRect();
    }
    if (live.tool == DrawingTool::select && live.selectedItem)
        area |= itemArea(*live.selectedItem, geometry).adjusted(-12, -12, 12, 12);
    area &= bounds;
    if (!area.isEmpty())
        region += coverage(area, [&](QPainter& painter) { DrawingCanvasRenderer::paintLive(painter, live, geometry); });
    return region;
}
