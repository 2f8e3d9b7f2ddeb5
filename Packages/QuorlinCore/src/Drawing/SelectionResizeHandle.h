#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QPointF>
#include <QRectF>

// The eight handles of a selection box. The names assume the drawing's y-up space: the top side
// is the one with the larger y.
enum class SelectionResizeHandle { tl, t, tr, r, br, b, bl, l };

template <> QList<SelectionResizeHandle> allCases<SelectionResizeHandle>();

namespace SelectionResizeHandles {

inline constexpr qreal minimumSide = 0.001;

// Where the handle sits on the rectangle (drawn and hit-tested there).
QPointF anchorPoint(SelectionResizeHandle handle, const QRectF& rect);
// The box while the handle is dragged to `mouse`. Edges the handle does not touch stay put; width
// and height are each kept at least minimumSide (the origin is not corrected, so dragging across
// the opposite edge gives a thin box at the pointer rather than a mirrored one).
QRectF resized(SelectionResizeHandle handle, const QRectF& rect, QPointF mouse);

} // namespace SelectionResizeHandles
