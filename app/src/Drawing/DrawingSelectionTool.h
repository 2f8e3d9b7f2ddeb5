#pragma once

#include <QuorlinCore/Drawing/SelectionDrag.h>

#include <QPointF>
#include <QUuid>

#include <optional>

class DrawingCanvasHost;
class DrawingHitTester;

// The select tool of a canvas: picks one item of the page, moves it by its box or resizes it by one
// of eight handles. The item changes in the working copy while the gesture runs and reaches the
// store at mouse-up. Moving and resizing record no undo step.
class DrawingSelectionTool {
public:
    static constexpr qreal handleSize = 10; // view points
    static constexpr qreal pickTolerance = 8; // view points

    DrawingSelectionTool(DrawingCanvasHost& host, const DrawingHitTester& hitTester);

    const std::optional<QUuid>& selectedItemID() const { return selectedItemID_; }
    const std::optional<SelectionDrag>& drag() const { return drag_; }
    bool isDragging() const { return drag_.has_value(); }

    void mouseDown(QPointF local, QPointF logical);
    void mouseDragged(QPointF logical);
    void mouseUp();
    // Forgets the selection and any gesture.
    void clear();

private:
    DrawingCanvasHost& host_;
    const DrawingHitTester& hitTester_;
    std::optional<QUuid> selectedItemID_;
    std::optional<SelectionDrag> drag_;
};
