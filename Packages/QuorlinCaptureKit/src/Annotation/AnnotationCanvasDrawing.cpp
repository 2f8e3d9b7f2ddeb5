// What AnnotationCanvasView draws: the backdrop, the image, the items with the selection frame
// and its handles, the item being drawn, and the crop overlay with its handles and size badge.
#include <QuorlinCaptureKit/Annotation/AnnotationCanvasView.h>

#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationRenderer.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor systemBlue = QuorlinPalette::systemBlue();

} // namespace

void AnnotationCanvasView::paintEvent(QPaintEvent* event)
{
    if (!model_)
        return;
    const QImage& layer = sceneLayer();
    QPainter painter(this);
    // Only the part that changed is copied: during a drag that is the item being drawn.
    const QRect dirty = event->rect() & rect();
    const qreal ratio = layer.devicePixelRatio();
    painter.drawImage(QRectF(dirty), layer,
        QRectF(dirty.left() * ratio, dirty.top() * ratio, dirty.width() * ratio, dirty.height() * ratio));
    painter.setClipRect(dirty);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const QRectF r = imageViewRect();
    const QSizeF pixels = model_->imagePixelSize();
    if (currentItem_ && pixels.width() > 0 && pixels.height() > 0) {
        const double s = r.width() / pixels.width();
        painter.save();
        painter.translate(r.topLeft());
        painter.scale(s, s);
        AnnotationRenderer::draw(painter, *currentItem_, model_->backgroundImage(), pixels, &model_->blurCache(),
            model_->backgroundGeneration());
        painter.restore();
    }

    if (model_->tool() == AnnotationTool::crop && cropRectImg_) {
        const QPointF a = imageToView(cropRectImg_->topLeft());
        const QPointF b = imageToView(cropRectImg_->bottomRight());
        drawCropOverlay(painter, QRectF(a, b).normalized());
    }
}

const QImage& AnnotationCanvasView::sceneLayer()
{
    const QRectF r = imageViewRect();
    const qreal ratio = devicePixelRatioF();
    const QSize pixelSize = (QSizeF(size()) * ratio).toSize();
    const std::optional<int> selected = model_->selectedIndex();
    if (sceneLayerValid_ && sceneLayer_.size() == pixelSize && sceneLayer_.devicePixelRatio() == ratio
        && sceneLayerImageRect_ == r && sceneLayerSelection_ == selected)
        return sceneLayer_;
    if (sceneLayer_.size() != pixelSize || sceneLayer_.devicePixelRatio() != ratio) {
        sceneLayer_ = QImage(pixelSize, QImage::Format_ARGB32_Premultiplied);
        sceneLayer_.setDevicePixelRatio(ratio);
    }
    sceneLayer_.fill(Qt::transparent);
    sceneLayerImageRect_ = r;
    sceneLayerSelection_ = selected;
    sceneLayerValid_ = true;

    QPainter painter(&sceneLayer_);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.35 * 255)));
    painter.drawImage(r, model_->backgroundImage());

    const QSizeF pixels = model_->imagePixelSize();
    if (pixels.width() > 0 && pixels.height() > 0) {
        const double s = r.width() / pixels.width();
        painter.translate(r.topLeft());
        painter.scale(s, s);
        const QList<AnnotationItem>& items = model_->items();
        for (qsizetype i = 0; i < items.size(); ++i) {
            AnnotationRenderer::draw(painter, items.at(i), model_->backgroundImage(), pixels, &model_->blurCache(),
                model_->backgroundGeneration());
            if (selected && *selected == i)
                drawSelectionFrame(painter, items.at(i).shape);
        }
    }
    return sceneLayer_;
}

void AnnotationCanvasView::invalidateSceneLayer()
{
    sceneLayerValid_ = false;
    update();
}

QRectF AnnotationCanvasView::inProgressViewBounds() const
{
    if (!currentItem_ || !model_)
        return {};
    // The stroke reaches half its width past the shape, an arrow head at most four widths (and
    // never less than 14 pixels) beyond its tip.
    const double pad = std::max(16.0, currentItem_->lineWidth * 5) + 2;
    const QRectF bounds = shapeBounds(currentItem_->shape).adjusted(-pad, -pad, pad, pad);
    return QRectF(imageToView(bounds.topLeft()), imageToView(bounds.bottomRight())).normalized().adjusted(-2, -2, 2, 2);
}

void AnnotationCanvasView::updateInProgressArea()
{
    const QRectF now = inProgressViewBounds();
    QRectF dirty = now;
    if (!lastInProgressViewBounds_.isEmpty())
        dirty = dirty.isEmpty() ? lastInProgressViewBounds_ : dirty.united(lastInProgressViewBounds_);
    lastInProgressViewBounds_ = now;
    if (dirty.isEmpty())
        update();
    else
        update(dirty.toAlignedRect());
}

void AnnotationCanvasView::drawSelectionFrame(QPainter& painter, const AnnotationShape& shape) const
{
    const QRectF objectRect = selectionRect(shape);
    const QRectF frame = objectRect.adjusted(-4, -4, 4, 4);
    const double s = std::max(displayScale(), 0.05);
    painter.save();
    QPen pen(systemBlue, 1.5 / s);
    // Dashes in image pixels, so they grow and shrink with the zoom (Qt counts in pen widths).
    pen.setDashPattern({ 6 / pen.widthF(), 4 / pen.widthF() });
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    drawObjectResizeHandles(painter, objectRect, s);
    painter.restore();
}

void AnnotationCanvasView::drawObjectResizeHandles(QPainter& painter, const QRectF& objectRect, double scale) const
{
    const double side = objectHandleSize(scale);
    painter.setPen(QPen(systemBlue, 1.25 / std::max(scale, 0.05)));
    painter.setBrush(Qt::white);
    for (const QPointF& point : compassPoints(objectRect))
        painter.drawRect(QRectF(point.x() - side / 2, point.y() - side / 2, side, side));
}

void AnnotationCanvasView::drawCropOverlay(QPainter& painter, const QRectF& v) const
{
    painter.save();
    QPainterPath shade;
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(QRectF(rect()));
    shade.addRect(v);
    painter.fillPath(shade, QColor(0, 0, 0, 128));
    painter.setPen(QPen(systemBlue, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(v);
    painter.restore();
    drawCropHandles(painter, v);

    if (v.width() > 60 && v.height() > 30 && cropRectImg_) {
        const QString text = QStringLiteral("%1 × %2")
                                 .arg(static_cast<long long>(cropRectImg_->width()))
                                 .arg(static_cast<long long>(cropRectImg_->height()));
        const QFont font = SystemFont::ofSize(11, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const QSizeF t = metrics.size(0, text);
        // Inside the crop rectangle, 6 points from its left and 8 below its top.
        const QRectF badge(v.left() + 6, v.top() + 8, t.width() + 10, t.height() + 4);
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, qRound(0.75 * 255)));
        painter.drawRoundedRect(badge, 4, 4);
        painter.restore();
        painter.save();
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(
            QRectF(badge.left() + 5, badge.top() + 2, t.width(), t.height()), Qt::AlignLeft | Qt::AlignTop, text);
        painter.restore();
    }
}

void AnnotationCanvasView::drawCropHandles(QPainter& painter, const QRectF& v) const
{
    painter.save();
    painter.setPen(QPen(systemBlue, 1.5));
    painter.setBrush(Qt::white);
    for (const QPointF& point : compassPoints(v))
        painter.drawRoundedRect(QRectF(point.x() - 5.5, point.y() - 5.5, 11, 11), 2, 2);
    painter.restore();
}
