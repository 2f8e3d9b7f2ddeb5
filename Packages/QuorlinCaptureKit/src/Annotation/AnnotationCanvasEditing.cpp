// Pointer and key editing of AnnotationCanvasView: shapes by drag, selection with move and
// resize handles, the crop rectangle, inline text and the canvas keys.
#include <QuorlinCaptureKit/Annotation/AnnotationCanvasView.h>

#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationRenderer.h>
#include <QuorlinCore/Localization/L.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using AnnotationShapes::Overloaded;

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QRectF normalizedBetween(const QPointF& a, const QPointF& b)
{
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

} // namespace

std::array<QPointF, 8> AnnotationCanvasView::compassPoints(const QRectF& r)
{
    return { QPointF(r.left(), r.top()), QPointF(r.center().x(), r.top()), QPointF(r.right(), r.top()),
        QPointF(r.right(), r.center().y()), QPointF(r.right(), r.bottom()), QPointF(r.center().x(), r.bottom()),
        QPointF(r.left(), r.bottom()), QPointF(r.left(), r.center().y()) };
}

AnnotationItem AnnotationCanvasView::makeInProgressItem(const QPointF& start, const QPointF& current) const
{
    using namespace AnnotationShapes;
    const QRectF r = normalizedBetween(start, current);
    AnnotationItem item;
    const AnnotationTool tool = model_->tool();
    switch (tool) {
    case AnnotationTool::arrow:
        item.shape = Arrow { start, current };
        break;
    case AnnotationTool::line:
        item.shape = Line { start, current };
        break;
    case AnnotationTool::ellipse:
        item.shape = Ellipse { r };
        break;
    case AnnotationTool::pen:
        item.shape = Brush { { start, current } };
        break;
    case AnnotationTool::blur:
        item.shape = Blur { r, model_->blurRadius() };
        break;
    case AnnotationTool::rect:
    case AnnotationTool::select:
    case AnnotationTool::text:
    case AnnotationTool::crop:
        item.shape = Rect { r };
        break;
    }
    item.color = model_->color();
    item.lineWidth = model_->lineWidth();
    item.filled = (tool == AnnotationTool::rect || tool == AnnotationTool::ellipse) && model_->shapeFilled();
    return item;
}

bool AnnotationCanvasView::shapeIsValid(const AnnotationShape& shape)
{
    using namespace AnnotationShapes;
    return std::visit(Overloaded {
                          [](const Brush& s) { return s.points.size() > 1; },
                          [](const Arrow& s) { return distance(s.from, s.to) > 4; },
                          [](const Line& s) { return distance(s.from, s.to) > 4; },
                          [](const Rect& s) { return s.frame.width() > 4 && s.frame.height() > 4; },
                          [](const Ellipse& s) { return s.frame.width() > 4 && s.frame.height() > 4; },
                          [](const Blur& s) { return s.frame.width() > 4 && s.frame.height() > 4; },
                          [](const Text&) { return true; },
                          [](const Image& s) { return s.frame.width() > 1 && s.frame.height() > 1; },
                      },
        shape);
}

std::optional<AnnotationCanvasView::ObjectResizeHandle> AnnotationCanvasView::objectResizeHandleAt(
    const QPointF& imagePoint, const QRectF& bounds) const
{
    if (!model_ || model_->imagePixelSize().width() <= 0)
        return std::nullopt;
    const double radius = objectHandleSize(displayScale());
    const auto points = compassPoints(bounds);
    for (size_t i = 0; i < points.size(); ++i) {
        if (distance(points[i], imagePoint) <= radius)
            return static_cast<ObjectResizeHandle>(i);
    }
    return std::nullopt;
}

std::optional<AnnotationCanvasView::CropHandle> AnnotationCanvasView::cropHandleAt(
    const QPointF& imagePoint, const QRectF& rect) const
{
    if (!model_ || model_->imagePixelSize().width() <= 0)
        return std::nullopt;
    const double radius = 14 / std::max(displayScale(), 0.05);
    const auto points = compassPoints(rect);
    for (size_t i = 0; i < points.size(); ++i) {
        if (distance(points[i], imagePoint) < radius)
            return static_cast<CropHandle>(i);
    }
    if (rect.contains(imagePoint))
        return CropHandle::inside;
    return std::nullopt;
}

void AnnotationCanvasView::clearSelectionInteraction(bool clearModelSelection)
{
    if (clearModelSelection && model_)
        model_->setSelectedIndex(std::nullopt);
    selectDragStartImg_.reset();
    selectDragStartItem_.reset();
    objectResizeHandle_.reset();
    objectResizeStartCursor_.reset();
    objectResizeStartBounds_.reset();
    objectResizeStartItem_.reset();
}

void AnnotationCanvasView::clearCropDrag()
{
    cropDragHandle_.reset();
    cropDragStartCursor_.reset();
    cropDragStartRect_.reset();
    isCropDragging_ = false;
}

void AnnotationCanvasView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    pressAt(viewToImage(event->position()));
}

void AnnotationCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    dragTo(viewToImage(event->position()));
}

void AnnotationCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    releaseAt(viewToImage(event->position()));
}

void AnnotationCanvasView::pressAt(const QPointF& p)
{
    commitPendingTextIfAny();
    if (!model_)
        return;
    switch (model_->tool()) {
    case AnnotationTool::select: {
        if (const std::optional<int> index = model_->validSelectedIndex()) {
            const AnnotationItem& item = model_->items().at(*index);
            const QRectF bounds = selectionRect(item.shape);
            if (const std::optional<ObjectResizeHandle> handle = objectResizeHandleAt(p, bounds)) {
                objectResizeHandle_ = handle;
                objectResizeStartCursor_ = p;
                objectResizeStartBounds_ = bounds;
                objectResizeStartItem_ = item;
                selectDragStartImg_.reset();
                selectDragStartItem_.reset();
                update();
                return;
            }
        }
        const std::optional<int> hit = hitTestImage(p);
        model_->setSelectedIndex(hit);
        if (hit) {
            selectDragStartImg_ = p;
            selectDragStartItem_ = model_->items().at(*hit);
        }
        update();
        return;
    }
    case AnnotationTool::text:
        clearSelectionInteraction(true);
        dragStartImg_.reset();
        dragCurrentImg_.reset();
        currentItem_.reset();
        pendingTextOriginImg_ = p;
        beginTextInput(p);
        return;
    case AnnotationTool::crop:
        clearSelectionInteraction(true);
        if (cropRectImg_) {
            if (const std::optional<CropHandle> handle = cropHandleAt(p, *cropRectImg_)) {
                cropDragHandle_ = handle;
                cropDragStartCursor_ = p;
                cropDragStartRect_ = cropRectImg_;
                isCropDragging_ = true;
                update();
                return;
            }
        }
        cropRectImg_ = QRectF(p, QSizeF(0, 0));
        cropDragHandle_ = CropHandle::newRect;
        cropDragStartCursor_ = p;
        cropDragStartRect_.reset();
        isCropDragging_ = true;
        update();
        return;
    case AnnotationTool::arrow:
    case AnnotationTool::rect:
    case AnnotationTool::line:
    case AnnotationTool::ellipse:
    case AnnotationTool::pen:
    case AnnotationTool::blur:
        clearSelectionInteraction(true);
        dragStartImg_ = p;
        dragCurrentImg_ = p;
        currentItem_ = makeInProgressItem(p, p);
        lastInProgressViewBounds_ = QRectF();
        updateInProgressArea();
        return;
    }
}

void AnnotationCanvasView::dragTo(const QPointF& p)
{
    if (!model_)
        return;
    switch (model_->tool()) {
    case AnnotationTool::arrow:
    case AnnotationTool::rect:
    case AnnotationTool::line:
    case AnnotationTool::ellipse:
    case AnnotationTool::blur:
        dragCurrentImg_ = p;
        if (dragStartImg_) {
            currentItem_ = makeInProgressItem(*dragStartImg_, p);
            updateInProgressArea();
        }
        return;
    case AnnotationTool::pen:
        if (!dragStartImg_)
            return;
        dragCurrentImg_ = p;
        if (currentItem_ && std::holds_alternative<AnnotationShapes::Brush>(currentItem_->shape))
            std::get<AnnotationShapes::Brush>(currentItem_->shape).points.append(p);
        else
            currentItem_ = makeInProgressItem(*dragStartImg_, p);
        updateInProgressArea();
        return;
    case AnnotationTool::text:
        return;
    case AnnotationTool::crop:
        dragCrop(p);
        return;
    case AnnotationTool::select:
        moveOrResizeSelection(p);
        return;
    }
}

void AnnotationCanvasView::releaseAt(const QPointF& p)
{
    if (!model_)
        return;
    switch (model_->tool()) {
    case AnnotationTool::arrow:
    case AnnotationTool::rect:
    case AnnotationTool::line:
    case AnnotationTool::ellipse:
    case AnnotationTool::blur:
    case AnnotationTool::pen:
        if (dragStartImg_) {
            const bool pen = model_->tool() == AnnotationTool::pen;
            const AnnotationItem item = pen && currentItem_ ? *currentItem_ : makeInProgressItem(*dragStartImg_, p);
            if (shapeIsValid(item.shape))
                model_->addItem(item);
            dragStartImg_.reset();
        }
        dragCurrentImg_.reset();
        currentItem_.reset();
        update();
        return;
    case AnnotationTool::text:
        return;
    case AnnotationTool::crop:
        clearCropDrag();
        if (cropRectImg_ && (cropRectImg_->width() < 4 || cropRectImg_->height() < 4))
            cropRectImg_.reset();
        update();
        return;
    case AnnotationTool::select:
        clearSelectionInteraction(false);
        return;
    }
}

void AnnotationCanvasView::dragCrop(const QPointF& p)
{
    if (!cropDragHandle_ || !cropDragStartCursor_)
        return;
    const QPointF c = *cropDragStartCursor_;
    if (*cropDragHandle_ == CropHandle::newRect) {
        cropRectImg_ = normalizedBetween(c, p);
        update();
        return;
    }
    if (!cropDragStartRect_) {
        update();
        return;
    }
    const double dx = p.x() - c.x();
    const double dy = p.y() - c.y();
    double left = cropDragStartRect_->left();
    double top = cropDragStartRect_->top();
    double right = cropDragStartRect_->right();
    double bottom = cropDragStartRect_->bottom();
    switch (*cropDragHandle_) {
    case CropHandle::nw:
        left += dx;
        top += dy;
        break;
    case CropHandle::n:
        top += dy;
        break;
    case CropHandle::ne:
        right += dx;
        top += dy;
        break;
    case CropHandle::e:
        right += dx;
        break;
    case CropHandle::se:
        right += dx;
        bottom += dy;
        break;
    case CropHandle::s:
        bottom += dy;
        break;
    case CropHandle::sw:
        left += dx;
        bottom += dy;
        break;
    case CropHandle::w:
        left += dx;
        break;
    case CropHandle::inside: {
        // A moved frame stays over the image (as far as it fits), so a slip inside a frame that
        // covers the whole image cannot push it off and crop to a sliver.
        double mx = dx;
        double my = dy;
        if (model_) {
            const QSizeF size = model_->imagePixelSize();
            auto keepInside = [](double move, double low, double high, double extent) {
                if (high - low > extent)
                    return move;
                return std::clamp(move, std::min(-low, 0.0), std::max(extent - high, 0.0));
            };
            mx = keepInside(dx, left, right, size.width());
            my = keepInside(dy, top, bottom, size.height());
        }
        left += mx;
        right += mx;
        top += my;
        bottom += my;
        break;
    }
    case CropHandle::newRect:
        break;
    }
    // Dragging an edge past its opposite turns the rectangle over.
    cropRectImg_ = normalizedBetween(QPointF(left, top), QPointF(right, bottom));
    update();
}

void AnnotationCanvasView::moveOrResizeSelection(const QPointF& p)
{
    const std::optional<int> index = model_->validSelectedIndex();
    if (objectResizeHandle_ && objectResizeStartBounds_ && objectResizeStartCursor_) {
        if (!objectResizeStartItem_ || !index)
            return;
        const QRectF bounds
            = resizedObjectBounds(*objectResizeHandle_, *objectResizeStartBounds_, *objectResizeStartCursor_, p);
        AnnotationItem item = *objectResizeStartItem_;
        item.shape = resizedShape(item.shape, *objectResizeStartBounds_, bounds);
        model_->replaceItem(*index, item);
        update();
        return;
    }
    if (!selectDragStartImg_ || !selectDragStartItem_ || !index)
        return;
    AnnotationItem item = *selectDragStartItem_;
    item.shape = shiftedShape(item.shape, p.x() - selectDragStartImg_->x(), p.y() - selectDragStartImg_->y());
    model_->replaceItem(*index, item);
    update();
}

QRectF AnnotationCanvasView::resizedObjectBounds(
    ObjectResizeHandle handle, const QRectF& start, const QPointF& startCursor, const QPointF& current)
{
    if (start.width() <= 0 || start.height() <= 0)
        return start;
    constexpr double minimum = 24;
    const QPointF d = current - startCursor;
    double left = start.left();
    double top = start.top();
    double right = start.right();
    double bottom = start.bottom();
    auto corner = [&](bool west, bool north) {
        // The opposite corner stays; the ratio that differs more from 1 scales both sides.
        const double anchorX = west ? right : left;
        const double anchorY = north ? bottom : top;
        const double movedX = (west ? left : right) + d.x();
        const double movedY = (north ? top : bottom) + d.y();
        const double proposedW = std::max(west ? anchorX - movedX : movedX - anchorX, minimum);
        const double proposedH = std::max(north ? anchorY - movedY : movedY - anchorY, minimum);
        const double rx = proposedW / start.width();
        const double ry = proposedH / start.height();
        double ratio = std::abs(ry - 1) > std::abs(rx - 1) ? ry : rx;
        ratio = std::max(ratio, std::max(minimum / start.width(), minimum / start.height()));
        const double w = start.width() * ratio;
        const double h = start.height() * ratio;
        return QRectF(west ? anchorX - w : anchorX, north ? anchorY - h : anchorY, w, h);
    };
    switch (handle) {
    case ObjectResizeHandle::nw:
        return corner(true, true);
    case ObjectResizeHandle::ne:
        return corner(false, true);
    case ObjectResizeHandle::se:
        return corner(false, false);
    case ObjectResizeHandle::sw:
        return corner(true, false);
    case ObjectResizeHandle::n:
        top += d.y();
        break;
    case ObjectResizeHandle::e:
        right += d.x();
        break;
    case ObjectResizeHandle::s:
        bottom += d.y();
        break;
    case ObjectResizeHandle::w:
        left += d.x();
        break;
    }
    if (right - left < minimum) {
        if (handle == ObjectResizeHandle::w)
            left = right - minimum;
        else
            right = left + minimum;
    }
    if (bottom - top < minimum) {
        if (handle == ObjectResizeHandle::n)
            top = bottom - minimum;
        else
            bottom = top + minimum;
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPointF AnnotationCanvasView::mapPoint(const QPointF& point, const QRectF& from, const QRectF& to)
{
    const double u = from.width() > 0 ? (point.x() - from.left()) / from.width() : 0.5;
    const double v = from.height() > 0 ? (point.y() - from.top()) / from.height() : 0.5;
    return { to.left() + u * to.width(), to.top() + v * to.height() };
}

AnnotationShape AnnotationCanvasView::resizedShape(const AnnotationShape& shape, const QRectF& a, const QRectF& b)
{
    using namespace AnnotationShapes;
    return std::visit(Overloaded {
                          [&](Brush s) -> AnnotationShape {
                              for (QPointF& p : s.points)
                                  p = mapPoint(p, a, b);
                              return s;
                          },
                          [&](const Arrow& s) -> AnnotationShape {
                              return Arrow { mapPoint(s.from, a, b), mapPoint(s.to, a, b) };
                          },
                          [&](const Line& s) -> AnnotationShape {
                              return Line { mapPoint(s.from, a, b), mapPoint(s.to, a, b) };
                          },
                          [&](const Rect&) -> AnnotationShape { return Rect { b }; },
                          [&](const Ellipse&) -> AnnotationShape { return Ellipse { b }; },
                          [&](const Blur& s) -> AnnotationShape {
                              return Blur { b, s.radius };
                          },
                          [&](const Image& s) -> AnnotationShape {
                              return Image { s.image, b };
                          },
                          [&](const Text& s) -> AnnotationShape {
                              const double factor = std::max(
                                  b.width() / std::max(a.width(), 1.0), b.height() / std::max(a.height(), 1.0));
                              return Text { b.topLeft(), s.string, std::max(s.fontSize * factor, 6.0) };
                          },
                      },
        shape);
}

void AnnotationCanvasView::applyCrop()
{
    if (!cropRectImg_ || cropRectImg_->width() <= 4 || cropRectImg_->height() <= 4)
        return;
    if (model_)
        model_->applyCrop(*cropRectImg_);
    // The rectangle goes as on Cancel; a drag in progress keeps its flag.
    cancelCrop();
}

void AnnotationCanvasView::cancelCrop()
{
    cropRectImg_.reset();
    cropDragHandle_.reset();
    cropDragStartCursor_.reset();
    cropDragStartRect_.reset();
    update();
}

void AnnotationCanvasView::beginTextInput(const QPointF& p)
{
    commitPendingTextIfAny();
    if (!model_)
        return;
    const QPointF v = imageToView(p);
    const double h = model_->fontSize() * 1.6 + 8;
    auto* field = new QLineEdit(this);
    // The field sits with its top-left corner at the pressed point.
    field->setGeometry(QRectF(v.x(), v.y(), 240, h).toRect());
    QFont font = AnnotationRenderer::textFont(model_->fontSize());
    field->setFont(font);
    field->setFrame(false);
    field->setPlaceholderText(L::t(QStringLiteral("텍스트…"), QStringLiteral("Text…"), QString()));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, model_->color());
    palette.setColor(QPalette::Base, QColor(0, 0, 0, 64));
    field->setPalette(palette);
    field->setAutoFillBackground(true);
    connect(field, &QLineEdit::returnPressed, this, &AnnotationCanvasView::commitPendingTextIfAny);
    field->installEventFilter(this);
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    activeTextField_ = field;
    pendingTextOriginImg_ = p;
}

void AnnotationCanvasView::commitPendingTextIfAny()
{
    QLineEdit* field = activeTextField_;
    const std::optional<QPointF> origin = pendingTextOriginImg_;
    activeTextField_.clear();
    pendingTextOriginImg_.reset();
    if (!field)
        return;
    const QString text = field->text();
    field->hide();
    field->deleteLater();
    setFocus(Qt::OtherFocusReason);
    if (!origin || !model_ || text.isEmpty())
        return;
    AnnotationItem item;
    item.shape = AnnotationShapes::Text { *origin, text, model_->fontSize() };
    item.color = model_->color();
    item.lineWidth = 1;
    item.filled = false;
    model_->addItem(item);
    update();
}

bool AnnotationCanvasView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != activeTextField_.data() || !activeTextField_)
        return QWidget::eventFilter(watched, event);
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!keyEvent || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return QWidget::eventFilter(watched, event);
    // Claimed before any shortcut of the window can take it, then handled as the key press: the
    // entry ends with its text kept, and Escape does nothing else.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        commitPendingTextIfAny();
    return true;
}

QList<QKeyCombination> AnnotationCanvasView::ownKeys()
{
    return { Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y,
        Qt::CTRL | Qt::SHIFT | Qt::Key_Y, Qt::CTRL | Qt::Key_Equal, Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Minus,
        Qt::CTRL | Qt::Key_0, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Backspace, Qt::Key_Delete };
}

void AnnotationCanvasView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool command = modifiers & Qt::ControlModifier;
    const int key = event->key();
    if (command) {
        switch (key) {
        case Qt::Key_Z:
        case Qt::Key_Y:
            if (model_) {
                // Ctrl+Shift+Z and Ctrl+Y redo.
                if (key == Qt::Key_Y || (modifiers & Qt::ShiftModifier))
                    model_->redo();
                else
                    model_->undo();
            }
            update();
            return;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            setZoom(zoomScale_ * 1.25, QRectF(rect()).center());
            return;
        case Qt::Key_Minus:
            setZoom(zoomScale_ * 0.8, QRectF(rect()).center());
            return;
        case Qt::Key_0:
            resetZoom();
            return;
        default:
            break;
        }
    }
    {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && model_ && model_->tool() == AnnotationTool::crop
            && cropRectImg_) {
            applyCrop();
            return;
        }
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            if (model_) {
                if (const std::optional<int> index = model_->validSelectedIndex()) {
                    const QUuid id = model_->items().at(*index).id;
                    QList<AnnotationItem> items = model_->items();
                    items.removeIf([&](const AnnotationItem& item) { return item.id == id; });
                    model_->setItems(items);
                    model_->setSelectedIndex(std::nullopt);
                    update();
                    return;
                }
            }
        }
    }
    QWidget::keyPressEvent(event);
}
