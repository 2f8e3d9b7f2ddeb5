#include "Drawing/SelectionResizeHandle.h"

#include <algorithm>

template <> QList<SelectionResizeHandle> allCases<SelectionResizeHandle>()
{
    using H = SelectionResizeHandle;
    return { H::tl, H::t, H::tr, H::r, H::br, H::b, H::bl, H::l };
}

namespace SelectionResizeHandles {

QPointF anchorPoint(SelectionResizeHandle handle, const QRectF& rect)
{
    const QRectF box = rect.normalized();
    const qreal minX = box.left(), midX = box.center().x(), maxX = box.right();
    const qreal minY = box.top(), midY = box.center().y(), maxY = box.bottom();
    switch (handle) {
    case SelectionResizeHandle::tl:
        return { minX, maxY };
    case SelectionResizeHandle::t:
        return { midX, maxY };
    case SelectionResizeHandle::tr:
        return { maxX, maxY };
    case SelectionResizeHandle::r:
        return { maxX, midY };
    case SelectionResizeHandle::br:
        return { maxX, minY };
    case SelectionResizeHandle::b:
        return { midX, minY };
    case SelectionResizeHandle::bl:
        return { minX, minY };
    case SelectionResizeHandle::l:
        return { minX, midY };
    }
    return box.center();
}

QRectF resized(SelectionResizeHandle handle, const QRectF& rect, QPointF mouse)
{
    const QRectF box = rect.normalized();
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const qreal minX = box.left(), maxX = box.right(), minY = box.top(), maxY = box.bottom();
    const qreal mx = mouse.x(), my = mouse.y();

    QRectF result;
    switch (handle) {
    case SelectionResizeHandle::tl:
        result = QRectF(mx, y, maxX - mx, my - minY);
        break;
    case SelectionResizeHandle::t:
        result = QRectF(x, y, w, my - minY);
        break;
    case SelectionResizeHandle::tr:
        result = QRectF(x, y, mx - minX, my - minY);
        break;
    case SelectionResizeHandle::r:
        result = QRectF(x, y, mx - minX, h);
        break;
    case SelectionResizeHandle::br:
        result = QRectF(x, my, mx - minX, maxY - my);
        break;
    case SelectionResizeHandle::b:
        result = QRectF(x, my, w, maxY - my);
        break;
    case SelectionResizeHandle::bl:
        result = QRectF(mx, my, maxX - mx, maxY - my);
        break;
    case SelectionResizeHandle::l:
        result = QRectF(mx, y, maxX - mx, h);
        break;
    }
    result.setWidth(std::max(result.width(), minimumSide));
    result.setHeight(std::max(result.height(), minimumSide));
    return result;
}

} // namespace SelectionResizeHandles
