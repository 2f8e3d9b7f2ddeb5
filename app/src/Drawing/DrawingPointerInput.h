#pragma once

#include <QuorlinCore/Drawing/DrawnItem.h>

#include <QPointF>

#include <optional>

class DrawingCanvasGeometry;
class DrawingCanvasHost;
class DrawingHitTester;
class DrawingItemFactory;
class DrawingPolygonTool;
class DrawingSelectionTool;
class DrawingTextEditor;

// Turns pointer events of an input canvas into drawn items, by the current tool: strokes and
// shapes built by dragging (published live while they grow, committed at release, pen strokes
// handed to shape recognition when it is on), the eraser, the number stamp, and the hand-off to the
// select, polygon and text tools. Points arrive in the canvas's own points; items are logical.
class DrawingPointerInput {
public:
    static constexpr qreal eraserRadius = 16; // view points, also the erase tolerance

    DrawingPointerInput(DrawingCanvasHost& host, const DrawingItemFactory& factory, const DrawingHitTester& hitTester,
        DrawingSelectionTool& selection, DrawingPolygonTool& polygon, DrawingTextEditor& text);

    const std::optional<DrawnItem>& currentItem() const { return currentItem_; }
    const std::optional<QPointF>& eraserHoverPoint() const { return eraserHover_; }
    QPointF startPoint() const { return startPoint_; }

    void mouseDown(QPointF local, int clickCount);
    void mouseDragged(QPointF local);
    // `shiftHeld`: the Shift key was down at release (no shape recognition).
    void mouseUp(QPointF local, bool shiftHeld);
    void mouseMoved(QPointF local);
    void mouseExited();

    // Removes every item the eraser circle at local point e touches.
    void eraseAt(QPointF local);
    // Places the next numbered stamp at logical point c.
    void stampNumber(QPointF logical);

    // Commits the item being drawn as it stands (no recognition); used before a page switch.
    void commitCurrentItemAsIs();
    // Forgets the item being drawn and the eraser circle.
    void clear();
    void clearCurrentItem() { currentItem_.reset(); }

    // A shape in local points converted to logical coordinates.
    static DrawShape logicalShape(const DrawShape& local, const DrawingCanvasGeometry& geometry);

private:
    void setEraserHover(std::optional<QPointF> point);
    void commitCurrentItem(bool shiftHeld);

    DrawingCanvasHost& host_;
    const DrawingItemFactory& factory_;
    const DrawingHitTester& hitTester_;
    DrawingSelectionTool& selection_;
    DrawingPolygonTool& polygon_;
    DrawingTextEditor& text_;

    std::optional<DrawnItem> currentItem_;
    QPointF startPoint_;
    std::optional<QPointF> eraserHover_;
};
