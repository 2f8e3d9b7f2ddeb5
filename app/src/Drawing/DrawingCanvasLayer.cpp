#include "Drawing/DrawingCanvasLayer.h"

#include "Drawing/DrawingCanvasGeometry.h"
#include "Drawing/DrawingCanvasRenderer.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Antialiasing reaches into the next pixel.
constexpr qreal slack = 2;

const QList<QPointF>* freehandPoints(const DrawnItem& item)
{
    if (const auto* brush = item.shape().as<DrawShape::Brush>())
        return &brush->points;
    if (const auto* highlighter = item.shape().as<DrawShape::Highlighter>())
        return &highlighter->points;
    return nullptr;
}

// The draft `now` is the draft `before` with points added at its end. A draft's points only ever
// grow at the end while it keeps its id (a new stroke is a new draft), so the old end and the
// first point stand for the whole list: comparing every point would cost each move as much as the
// stroke is long.
bool grewAtEnd(const DrawnItem& before, const QList<QPointF>& beforePoints, const DrawnItem& now,
    const QList<QPointF>& nowPoints)
{
    const qsizetype count = beforePoints.size();
    if (before.id() != now.id() || before.shape().kind() != now.shape().kind() || count < 2
        || nowPoints.size() < count)
        return false;
    if (nowPoints.isSharedWith(beforePoints))
        return true;
    return nowPoints.first() == beforePoints.first() && nowPoints.at(count - 2) == beforePoints.at(count - 2)
        && nowPoints.at(count - 1) == beforePoints.at(count - 1);
}

QRect outset(const QRectF& rect, qreal margin)
{
    return rect.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

} // namespace

bool DrawingCanvasLayer::canKeep(const DrawingCanvasFrame& frame) const
{
    if (frame.liveItem && frame.liveItem->shape().kind() == DrawShape::Kind::spotlightBox)
        return false;
    // The kept items were looked at when they were painted: none of them fades. Asked at every
    // pointer move, so a page of many items is not gone through again.
    if (valid_ && items_.isSharedWith(frame.items))
        return true;
    return std::none_of(
        frame.items.cbegin(), frame.items.cend(), [](const DrawnItem& item) { return item.lifetime().has_value(); });
}

bool DrawingCanvasLayer::matches(const DrawingCanvasFrame& frame) const
{
    // A list shared with the kept one holds the same items; any edit detaches it.
    return valid_ && frame.active && items_.isSharedWith(frame.items) && tinted_ == (frame.tool != DrawingTool::select);
}

void DrawingCanvasLayer::rebuild(const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry,
    const QPixmap& backdrop, const QSize& pixelSize, qreal pixelRatio)
{
    if (picture_.size() != pixelSize)
        picture_ = QImage(pixelSize, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(pixelRatio);
    picture_.fill(Qt::transparent);
    {
        QPainter painter(&picture_);
        if (!backdrop.isNull())
            painter.drawPixmap(QRectF(QPointF(0, 0), picture_.deviceIndependentSize()), backdrop, backdrop.rect());
        DrawingCanvasRenderer::paintCommitted(painter, frame, geometry);
    }
    items_ = frame.items;
    tinted_ = frame.tool != DrawingTool::select;
    backdropKey_ = backdrop.cacheKey();
    valid_ = true;
}

void DrawingCanvasLayer::paint(QPainter& painter, const DrawingCanvasFrame& frame,
    const DrawingCanvasGeometry& geometry, const QPixmap& backdrop, const QSize& size, qreal pixelRatio,
    bool replacing)
{
    if (!frame.liveItem)
        liveStroke_.clear();
    if (!canKeep(frame)) {
        valid_ = false;
        if (replacing) {
            const QPainter::CompositionMode mode = painter.compositionMode();
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::transparent);
            painter.setCompositionMode(mode);
        }
        if (!backdrop.isNull())
            painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(size)), backdrop, backdrop.rect());
        DrawingCanvasRenderer::paint(painter, frame, geometry);
        return;
    }
    const QSize pixelSize(int(std::round(size.width() * pixelRatio)), int(std::round(size.height() * pixelRatio)));
    if (!matches(frame) || picture_.size() != pixelSize || backdropKey_ != backdrop.cacheKey())
        rebuild(frame, geometry, backdrop, pixelSize, pixelRatio);
    // The kept picture over a clear part is the kept picture: copied, not blended.
    const QPainter::CompositionMode mode = painter.compositionMode();
    if (replacing)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), picture_);
    painter.setCompositionMode(mode);
    liveStroke_.setCanvas(pixelSize, pixelRatio);
    DrawingCanvasRenderer::paintLive(painter, frame, geometry, &liveStroke_);
}

std::optional<QRegion> DrawingCanvasLayer::changedRegion(
    const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry)
{
    const std::optional<DrawnItem> previous = std::exchange(lastLive_, frame.liveItem);
    const QRect previousDecoration = std::exchange(lastDecoration_, decorationBounds(frame, geometry));
    if (!canKeep(frame) || !matches(frame))
        return std::nullopt;

    QRegion region = QRegion(previousDecoration).united(lastDecoration_);
    const DrawnItem* now = frame.liveItem ? &*frame.liveItem : nullptr;
    const DrawnItem* before = previous ? &*previous : nullptr;
    const QList<QPointF>* nowPoints = now ? freehandPoints(*now) : nullptr;
    const QList<QPointF>* beforePoints = before ? freehandPoints(*before) : nullptr;
    if (nowPoints && beforePoints && grewAtEnd(*before, *beforePoints, *now, *nowPoints)) {
        // A freehand stroke grew at its end. Its path runs through the midpoints of its points,
        // so only the part from the last but one old point on changes shape; the rest of the
        // stroke covers the same pixels as before.
        const qsizetype first = beforePoints->size() - 2;
        if (nowPoints->size() > beforePoints->size()) {
            const QList<QPointF> tail = geometry.localPoints(nowPoints->mid(first));
            region += outset(QPolygonF(tail).boundingRect(), geometry.renderedLineWidth(*now) / 2 + slack);
        }
    } else {
        if (before)
            region += liveItemBounds(*before, geometry);
        if (now)
            region += liveItemBounds(*now, geometry);
    }
    return region;
}

QRect DrawingCanvasLayer::liveItemBounds(const DrawnItem& item, const DrawingCanvasGeometry& geometry)
{
    const QRectF box = item.shape().boundingBox();
    const qreal width = geometry.renderedLineWidth(item);
    // Half the pen, the widest dot, an arrow's head (three line widths, at least 10 points) and a
    // mitred corner.
    const qreal margin = width / 2 + std::max<qreal>(12, 3 * width) + slack;
    return outset(geometry.localRect(box.topLeft(), box.bottomRight()), margin);
}

QRect DrawingCanvasLayer::decorationBounds(const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry)
{
    QRect bounds;
    if (!frame.polygon.isEmpty()) {
        QList<QPointF> points = geometry.localPoints(frame.polygon);
        if (frame.polygonHover)
            points.append(geometry.toLocal(*frame.polygonHover));
        const qreal margin = geometry.toLocalLength(frame.polygonStyle.lineWidth) / 2 + 12;
        bounds |= outset(QPolygonF(points).boundingRect(), margin);
    }
    if (frame.tool == DrawingTool::eraser && frame.eraserHover) {
        const qreal r = DrawingCanvasRenderer::eraserRadius;
        bounds |= outset(QRectF(*frame.eraserHover - QPointF(r, r), QSizeF(2 * r, 2 * r)), slack);
    }
    if (frame.tool == DrawingTool::select && frame.selectedItem) {
        const QRectF box = frame.selectedItem->shape().boundingBox();
        const qreal margin = 4 + DrawingCanvasRenderer::selectionHandleSize + slack;
        bounds |= outset(geometry.localRect(box.topLeft(), box.bottomRight()), margin);
    }
    return bounds;
}
