#include "Drawing/DrawingSelectionTool.h"

#include "Drawing/DrawingCanvasGeometry.h"
#include "Drawing/DrawingCanvasHost.h"
#include "Drawing/DrawingHitTester.h"
#include "Drawing/DrawingPageModel.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>

DrawingSelectionTool::DrawingSelectionTool(DrawingCanvasHost& host, const DrawingHitTester& hitTester)
    : host_(host)
    , hitTester_(hitTester)
{
}

void DrawingSelectionTool::mouseDown(QPointF local, QPointF logical)
{
    DrawingPageModel& page = host_.page();
    if (selectedItemID_) {
        if (const DrawnItem* selected = page.item(*selectedItemID_)) {
            const QRectF box = selected->shape().boundingBox();
            const QRectF localBox = host_.canvasGeometry().localRect(box.topLeft(), box.bottomRight());
            for (SelectionResizeHandle handle : allCases<SelectionResizeHandle>()) {
                const QPointF anchor = DrawingCanvasGeometry::localHandlePoint(handle, localBox);
                const QRectF square(anchor.x() - handleSize / 2, anchor.y() - handleSize / 2, handleSize, handleSize);
                if (square.contains(local)) {
                    drag_ = SelectionDrag::resize(selected->shape(), box, handle);
                    host_.requestRedraw();
                    return;
                }
            }
            if (localBox.contains(local)) {
                drag_ = SelectionDrag::move(selected->shape(), logical);
                host_.requestRedraw();
                return;
            }
        }
    }
    const QList<DrawnItem>& items = page.items();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (hitTester_.hitTest(items.at(i), local, pickTolerance)) {
            selectedItemID_ = items.at(i).id();
            drag_ = SelectionDrag::move(items.at(i).shape(), logical);
            host_.requestRedraw();
            return;
        }
    }
    if (selectedItemID_) {
        selectedItemID_.reset();
        host_.requestRedraw();
    }
}

void DrawingSelectionTool::mouseDragged(QPointF logical)
{
    if (!drag_ || !selectedItemID_ || !host_.page().item(*selectedItemID_))
        return;
    host_.page().setWorkingShape(*selectedItemID_, drag_->shapeForPointer(logical));
    // No live item while selecting; this only tells the viewing canvases to redraw.
    host_.publishLiveItem(std::nullopt);
    host_.requestRedraw();
}

void DrawingSelectionTool::mouseUp()
{
    const bool wasDragging = drag_.has_value();
    drag_.reset();
    if (wasDragging && selectedItemID_)
        host_.page().writeItem(*selectedItemID_);
    host_.requestRedraw();
}

void DrawingSelectionTool::clear()
{
    selectedItemID_.reset();
    drag_.reset();
}
