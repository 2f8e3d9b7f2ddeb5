#include "Drawing/SelectionDrag.h"

SelectionDrag::SelectionDrag(Move move)
    : value_(std::move(move))
{
}

SelectionDrag::SelectionDrag(Resize resize)
    : value_(std::move(resize))
{
}

SelectionDrag SelectionDrag::move(DrawShape originalShape, QPointF mouseDownLogical)
{
    return Move { std::move(originalShape), mouseDownLogical };
}

SelectionDrag SelectionDrag::resize(DrawShape originalShape, QRectF originalBox, SelectionResizeHandle handle)
{
    return Resize { std::move(originalShape), originalBox, handle };
}

DrawShape SelectionDrag::shapeForPointer(QPointF mouse) const
{
    if (const Move* m = asMove())
        return m->originalShape.translated(mouse - m->mouseDownLogical);
    const Resize& r = std::get<Resize>(value_);
    return r.originalShape.scaled(r.originalBox, SelectionResizeHandles::resized(r.handle, r.originalBox, mouse));
}
