#pragma once

#include <QuorlinCaptureKit/Selector/RegionSingleClickBehavior.h>

#include <QPointF>
#include <QRectF>

#include <optional>

// The press, drag and release of one area selection, in the selector view's coordinates
// (display-local points, y downwards). A press that travels more than `dragThreshold` becomes a
// drag and stays one; Shift makes the rectangle square; Space held moves it.
class RegionSelectionTracker {
public:
    static constexpr qreal dragThreshold = 6.0;
    // A dragged rectangle must be wider and higher than this, or the selection is cancelled.
    static constexpr qreal minimumSide = 10.0;

    enum class DragMode { freeform, square, moving };

    // What a release selects: a rectangle, or nothing (the selection is cancelled).
    using Release = std::optional<QRectF>;

    void press(const QPointF& point, bool shift);
    void drag(const QPointF& point, bool shift);
    // The pointer moved without a press.
    void move(const QPointF& point) { lastCursor_ = point; }
    // Space went down: starts moving the rectangle when a press is under way. True when it did.
    bool spaceDown();
    // Space went up: the free corner follows the pointer again.
    void spaceUp();

    // The release decision. A drag selects its rectangle (unrounded) when both sides exceed
    // `minimumSide`; a click selects by the behaviour: the hovered window's rectangle rounded
    // outward, or the whole bounds. Ends the press.
    Release release(RegionSingleClickBehavior behavior, const std::optional<QRectF>& hovered, const QRectF& bounds);

    bool isPressed() const { return startPoint_.has_value(); }
    bool didDrag() const { return didDrag_; }
    DragMode dragMode() const { return dragMode_; }
    std::optional<QPointF> startPoint() const { return startPoint_; }
    std::optional<QPointF> currentPoint() const { return currentPoint_; }
    QPointF lastCursor() const { return lastCursor_; }
    // The rectangle spanned by the two points, when both are set.
    std::optional<QRectF> selectionRect() const;

    // The smallest rectangle of whole points that holds the rectangle.
    static QRectF integral(const QRectF& rect);

private:
    void applyDragUpdate(const QPointF& cursor, bool shift);
    void reset();

    std::optional<QPointF> startPoint_;
    std::optional<QPointF> currentPoint_;
    bool didDrag_ = false;
    DragMode dragMode_ = DragMode::freeform;
    std::optional<QPointF> spaceAnchorCursor_;
    std::optional<QRectF> spaceAnchorRect_;
    QPointF lastCursor_;
};
