#include <QuorlinCaptureKit/Selector/RegionSelectionTracker.h>

#include <algorithm>
#include <cmath>

namespace {

QRectF spanned(const QPointF& a, const QPointF& b)
{
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

} // namespace

void RegionSelectionTracker::press(const QPointF& point, bool shift)
{
    startPoint_ = point;
    currentPoint_ = point;
    lastCursor_ = point;
    didDrag_ = false;
    dragMode_ = shift ? DragMode::square : DragMode::freeform;
    spaceAnchorCursor_.reset();
    spaceAnchorRect_.reset();
}

void RegionSelectionTracker::drag(const QPointF& point, bool shift)
{
    lastCursor_ = point;
    applyDragUpdate(point, shift);
    if (startPoint_ && currentPoint_) {
        const QPointF delta = *currentPoint_ - *startPoint_;
        if (std::hypot(delta.x(), delta.y()) > dragThreshold)
            didDrag_ = true;
    }
}

void RegionSelectionTracker::applyDragUpdate(const QPointF& cursor, bool shift)
{
    if (dragMode_ == DragMode::moving && spaceAnchorCursor_ && spaceAnchorRect_) {
        const QRectF moved = spaceAnchorRect_->translated(cursor - *spaceAnchorCursor_);
        // The anchor becomes the bottom-left corner and the free corner the top-right one, so
        // that after Space the rectangle grows from its lower-left corner.
        startPoint_ = moved.bottomLeft();
        currentPoint_ = moved.topRight();
        return;
    }
    currentPoint_ = cursor;
    if (shift && startPoint_) {
        dragMode_ = DragMode::square;
        const qreal dx = cursor.x() - startPoint_->x();
        const qreal dy = cursor.y() - startPoint_->y();
        const qreal side = std::max(std::abs(dx), std::abs(dy));
        currentPoint_
            = QPointF(startPoint_->x() + (dx >= 0 ? side : -side), startPoint_->y() + (dy >= 0 ? side : -side));
        return;
    }
    if (dragMode_ == DragMode::square)
        dragMode_ = DragMode::freeform;
}

bool RegionSelectionTracker::spaceDown()
{
    if (!startPoint_ || !currentPoint_ || dragMode_ == DragMode::moving)
        return false;
    dragMode_ = DragMode::moving;
    spaceAnchorCursor_ = lastCursor_;
    spaceAnchorRect_ = spanned(*startPoint_, *currentPoint_);
    return true;
}

void RegionSelectionTracker::spaceUp()
{
    if (dragMode_ != DragMode::moving)
        return;
    dragMode_ = DragMode::freeform;
    spaceAnchorCursor_.reset();
    spaceAnchorRect_.reset();
}

RegionSelectionTracker::Release RegionSelectionTracker::release(
    RegionSingleClickBehavior behavior, const std::optional<QRectF>& hovered, const QRectF& bounds)
{
    Release result;
    if (startPoint_ && currentPoint_) {
        if (didDrag_) {
            const QRectF rect = spanned(*startPoint_, *currentPoint_);
            if (rect.width() > minimumSide && rect.height() > minimumSide)
                result = rect;
        } else {
            switch (behavior) {
            case RegionSingleClickBehavior::windowOrCancel:
                if (hovered)
                    result = integral(*hovered);
                break;
            case RegionSingleClickBehavior::windowOrScreen:
                result = integral(hovered ? *hovered : bounds);
                break;
            case RegionSingleClickBehavior::screen:
                result = integral(bounds);
                break;
            }
        }
    }
    reset();
    return result;
}

std::optional<QRectF> RegionSelectionTracker::selectionRect() const
{
    if (!startPoint_ || !currentPoint_)
        return std::nullopt;
    return spanned(*startPoint_, *currentPoint_);
}

QRectF RegionSelectionTracker::integral(const QRectF& rect)
{
    const QRectF r = rect.normalized();
    const qreal left = std::floor(r.left());
    const qreal top = std::floor(r.top());
    return QRectF(left, top, std::ceil(r.right()) - left, std::ceil(r.bottom()) - top);
}

void RegionSelectionTracker::reset()
{
    startPoint_.reset();
    currentPoint_.reset();
    didDrag_ = false;
    dragMode_ = DragMode::freeform;
    spaceAnchorCursor_.reset();
    spaceAnchorRect_.reset();
}
