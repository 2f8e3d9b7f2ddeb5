#include "Drawing/DrawingPolygonTool.h"

#include "Drawing/DrawingCanvasGeometry.h"
#include "Drawing/DrawingCanvasHost.h"
#include "Drawing/DrawingCanvasSettings.h"
#include "Drawing/DrawingFadeLoop.h"
#include "Drawing/DrawingItemFactory.h"
#include "Drawing/DrawingPageModel.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <cmath>

DrawingPolygonTool::DrawingPolygonTool(DrawingCanvasHost& host, const DrawingItemFactory& factory)
    : host_(host)
    , factory_(factory)
{
}

void DrawingPolygonTool::handleClick(QPointF p, int clickCount)
{
    if (clickCount >= 2 && vertices_.size() >= 2) {
        commit();
        return;
    }
    if (vertices_.size() >= 3) {
        const QPointF d = p - vertices_.first();
        const qreal threshold = host_.canvasGeometry().toLogicalLength(closeThreshold);
        if (std::hypot(d.x(), d.y()) < threshold) {
            commit();
            return;
        }
    }
    vertices_.append(p);
    publish();
    host_.requestRedraw();
}

void DrawingPolygonTool::commit()
{
    if (vertices_.size() >= 2) {
        const DrawnItem item = factory_.polygon(vertices_, MediaClock::now());
        host_.page().append(item);
        if (item.lifetime())
            host_.fadeLoop().ensureRunning();
    }
    reset();
}

void DrawingPolygonTool::drop()
{
    reset();
}

void DrawingPolygonTool::reset()
{
    vertices_.clear();
    hover_.reset();
    publish();
    host_.requestRedraw();
}

void DrawingPolygonTool::setHoverPoint(QPointF p)
{
    if (vertices_.isEmpty() || hover_ == p)
        return;
    hover_ = p;
    publish();
    host_.requestRedraw();
}

void DrawingPolygonTool::publish()
{
    DrawingCanvasSettings& settings = host_.settings();
    if (settings.drawPolygonInProgress() != !vertices_.isEmpty())
        settings.setDrawPolygonInProgress(!vertices_.isEmpty());
    if (host_.acceptsEditingInput()) {
        if (BlackboardPagesStore* store = host_.page().store())
            store->setLivePolygon(vertices_, hover_);
    }
}
