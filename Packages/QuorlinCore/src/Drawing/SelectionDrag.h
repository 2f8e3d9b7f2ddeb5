#pragma once

#include <QuorlinCore/Drawing/DrawShape.h>
#include <QuorlinCore/Drawing/SelectionResizeHandle.h>

#include <variant>

// A drag in progress on the selected item of a drawing canvas: a move or a resize by one handle.
class SelectionDrag {
public:
    struct Move {
        DrawShape originalShape; // the item's shape when the drag began
        QPointF mouseDownLogical; // the pointer at mouse-down, in the canvas's logical space
    };
    struct Resize {
        DrawShape originalShape;
        QRectF originalBox; // the shape's bounding box when the drag began
        SelectionResizeHandle handle;
    };

    SelectionDrag(Move move);
    SelectionDrag(Resize resize);

    static SelectionDrag move(DrawShape originalShape, QPointF mouseDownLogical);
    static SelectionDrag resize(DrawShape originalShape, QRectF originalBox, SelectionResizeHandle handle);

    const Move* asMove() const { return std::get_if<Move>(&value_); }
    const Resize* asResize() const { return std::get_if<Resize>(&value_); }

    // The shape with the pointer at `mouse`: a move translates the original shape by the pointer's
    // offset from the mouse-down point; a resize maps it from the original box to the box the
    // handle gives.
    DrawShape shapeForPointer(QPointF mouse) const;

private:
    std::variant<Move, Resize> value_;
};
