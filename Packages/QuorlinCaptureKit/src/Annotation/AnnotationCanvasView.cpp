#include <QuorlinCaptureKit/Annotation/AnnotationCanvasView.h>

#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationRenderer.h>

#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

using AnnotationShapes::Overloaded;

// Wheel notches (120 units) become 40 view points of pan.
constexpr double wheelPointsPerUnit = 40.0 / 120.0;

} // namespace

AnnotationCanvasView::AnnotationCanvasView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void AnnotationCanvasView::setModel(AnnotationEditorModel* model)
{
    for (QMetaObject::Connection& connection : modelConnections_)
        disconnect(connection);
    model_ = model;
    if (model) {
        int i = 0;
        for (auto signal : { &AnnotationEditorModel::backgroundImageChanged,
                 &AnnotationEditorModel::imagePixelSizeChanged, &AnnotationEditorModel::itemsChanged })
            modelConnections_[i++] = connect(model, signal, this, &AnnotationCanvasView::invalidateSceneLayer);
    }
    invalidateSceneLayer();
}

void AnnotationCanvasView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The editor's keys reach the canvas.
    setFocus(Qt::OtherFocusReason);
}

void AnnotationCanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    clampPanOffset();
}

QRectF AnnotationCanvasView::baseImageViewRect() const
{
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    if (!model_)
        return bounds;
    const QSizeF pixels = model_->imagePixelSize();
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return bounds;
    const double s = std::min(bounds.width() / pixels.width(), bounds.height() / pixels.height());
    const double w = pixels.width() * s;
    const double h = pixels.height() * s;
    return QRectF((bounds.width() - w) / 2, (bounds.height() - h) / 2, w, h);
}

QRectF AnnotationCanvasView::imageViewRect() const
{
    const QRectF base = baseImageViewRect();
    if (zoomScale_ <= 1)
        return base;
    const double w = base.width() * zoomScale_;
    const double h = base.height() * zoomScale_;
    return QRectF(base.center().x() - w / 2 + panOffset_.x(), base.center().y() - h / 2 + panOffset_.y(), w, h);
}

QPointF AnnotationCanvasView::viewToImage(const QPointF& point) const
{
    const QRectF r = imageViewRect();
    if (!model_ || r.width() <= 0 || r.height() <= 0)
        return {};
    const QSizeF pixels = model_->imagePixelSize();
    // Both spaces run downward, so the mapping has no flip.
    const double u = (point.x() - r.left()) / r.width();
    const double v = (point.y() - r.top()) / r.height();
    return { u * pixels.width(), v * pixels.height() };
}

QPointF AnnotationCanvasView::imageToView(const QPointF& point) const
{
    if (!model_)
        return {};
    const QRectF r = imageViewRect();
    const QSizeF pixels = model_->imagePixelSize();
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return r.topLeft();
    return { r.left() + point.x() / pixels.width() * r.width(), r.top() + point.y() / pixels.height() * r.height() };
}

double AnnotationCanvasView::displayScale() const
{
    if (!model_ || model_->imagePixelSize().width() <= 0)
        return 1;
    return imageViewRect().width() / model_->imagePixelSize().width();
}

void AnnotationCanvasView::clampPanOffset()
{
    if (zoomScale_ <= 1) {
        panOffset_ = {};
        return;
    }
    const QRectF base = baseImageViewRect();
    const double limitX = std::max(0.0, (base.width() * zoomScale_ - width()) / 2 + 80);
    const double limitY = std::max(0.0, (base.height() * zoomScale_ - height()) / 2 + 80);
    panOffset_ = QPointF(std::clamp(panOffset_.x(), -limitX, limitX), std::clamp(panOffset_.y(), -limitY, limitY));
}

void AnnotationCanvasView::setZoom(double zoom, const QPointF& anchor)
{
    const QRectF old = imageViewRect();
    const double clamped = std::clamp(zoom, minZoomScale, maxZoomScale);
    if (std::abs(clamped - zoomScale_) <= 0.001)
        return;
    double u = 0.5;
    double v = 0.5;
    if (old.width() > 1 && old.height() > 1) {
        u = std::clamp((anchor.x() - old.left()) / old.width(), 0.0, 1.0);
        v = std::clamp((anchor.y() - old.top()) / old.height(), 0.0, 1.0);
    }
    zoomScale_ = clamped;
    if (clamped <= 1.001) {
        panOffset_ = {};
    } else {
        const QRectF base = baseImageViewRect();
        const double w = clamped * base.width();
        const double h = clamped * base.height();
        panOffset_ = QPointF(
            anchor.x() - u * w - (base.center().x() - w / 2), anchor.y() - v * h - (base.center().y() - h / 2));
        clampPanOffset();
    }
    update();
}

void AnnotationCanvasView::resetZoom()
{
    zoomScale_ = 1;
    panOffset_ = {};
    update();
}

bool AnnotationCanvasView::handleScrollWheelEvent(
    const QPointF& position, const QPoint& delta, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) {
        // Alt may turn a vertical wheel into a horizontal one: take whichever moved.
        const int vertical = delta.y() != 0 ? delta.y() : delta.x();
        setZoom(zoomScale_ * (vertical >= 0 ? 1.08 : 0.92), position);
        return true;
    }
    if (zoomScale_ <= 1.01)
        return false;
    // Content follows the wheel: rolling up (positive) brings the image down.
    panOffset_ += QPointF(delta.x(), delta.y()) * wheelPointsPerUnit;
    clampPanOffset();
    update();
    return true;
}

void AnnotationCanvasView::magnify(double magnification, const QPointF& anchor)
{
    const double factor = std::clamp(1 + magnification, 0.5, 2.0);
    setZoom(zoomScale_ * factor, anchor);
}

void AnnotationCanvasView::smartMagnify(const QPointF& anchor)
{
    if (zoomScale_ > 1.05)
        resetZoom();
    else
        setZoom(2, anchor);
}

void AnnotationCanvasView::wheelEvent(QWheelEvent* event)
{
    QPoint delta = event->angleDelta();
    if (delta.isNull())
        delta = event->pixelDelta() * 3;
    if (handleScrollWheelEvent(event->position(), delta, event->modifiers()))
        event->accept();
    else
        QWidget::wheelEvent(event);
}

bool AnnotationCanvasView::event(QEvent* event)
{
    // Pinch and two-finger double tap arrive as native gestures where the X server delivers
    // XInput 2.4 gestures.
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            magnify(gesture->value(), gesture->position());
            return true;
        }
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            smartMagnify(gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

std::optional<int> AnnotationCanvasView::hitTestImage(const QPointF& imagePoint) const
{
    if (!model_)
        return std::nullopt;
    const QList<AnnotationItem>& items = model_->items();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (shapeBounds(items.at(i).shape).adjusted(-8, -8, 8, 8).contains(imagePoint))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

QRectF AnnotationCanvasView::shapeBounds(const AnnotationShape& shape)
{
    using namespace AnnotationShapes;
    auto span = [](const QPointF& a, const QPointF& b) {
        return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
    };
    return std::visit(Overloaded {
                          [](const Brush& s) {
                              if (s.points.isEmpty())
                                  return QRectF();
                              double minX = s.points.first().x(), maxX = minX;
                              double minY = s.points.first().y(), maxY = minY;
                              for (const QPointF& p : s.points) {
                                  minX = std::min(minX, p.x());
                                  maxX = std::max(maxX, p.x());
                                  minY = std::min(minY, p.y());
                                  maxY = std::max(maxY, p.y());
                              }
                              return QRectF(minX, minY, maxX - minX, maxY - minY);
                          },
                          [&](const Arrow& s) { return span(s.from, s.to); },
                          [&](const Line& s) { return span(s.from, s.to); },
                          [](const Rect& s) { return s.frame; },
                          [](const Ellipse& s) { return s.frame; },
                          [](const Blur& s) { return s.frame; },
                          [](const Image& s) { return s.frame; },
                          [](const Text& s) {
                              // Measured in the regular weight; drawn semibold.
                              return QRectF(
                                  s.origin, AnnotationRenderer::textSize(s.string, s.fontSize, QFont::Normal));
                          },
                      },
        shape);
}

QRectF AnnotationCanvasView::selectionRect(const AnnotationShape& shape)
{
    const QRectF bounds = shapeBounds(shape);
    const double w = std::max(bounds.width(), 8.0);
    const double h = std::max(bounds.height(), 8.0);
    return QRectF(bounds.center().x() - w / 2, bounds.center().y() - h / 2, w, h);
}

double AnnotationCanvasView::objectHandleSize(double scale)
{
    if (scale <= 0.05)
        return 200;
    return std::max(10 / scale, 4.0);
}

void AnnotationCanvasView::syncToolChange()
{
    if (!model_)
        return;
    const AnnotationTool t = model_->tool();
    if (lastKnownTool_ && *lastKnownTool_ != t) {
        dragStartImg_.reset();
        dragCurrentImg_.reset();
        currentItem_.reset();
        if (t != AnnotationTool::select)
            clearSelectionInteraction(false);
        if (t != AnnotationTool::crop) {
            cropRectImg_.reset();
            clearCropDrag();
        }
    }
    if (t == AnnotationTool::crop && lastKnownTool_ != AnnotationTool::crop) {
        cropRectImg_ = QRectF(QPointF(0, 0), model_->imagePixelSize());
        clearCropDrag();
    }
    lastKnownTool_ = t;
    update();
}
