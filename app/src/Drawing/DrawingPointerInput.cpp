#include "Drawing/DrawingPointerInput.h"

#include "Drawing/DrawingCanvasGeometry.h"
#include "Drawing/DrawingCanvasHost.h"
#include "Drawing/DrawingCanvasSettings.h"
#include "Drawing/DrawingFadeLoop.h"
#include "Drawing/DrawingHitTester.h"
#include "Drawing/DrawingItemFactory.h"
#include "Drawing/DrawingPageModel.h"
#include "Drawing/DrawingPolygonTool.h"
#include "Drawing/DrawingSelectionTool.h"
#include "Drawing/DrawingTextEditor.h"
#include "Drawing/FreehandStrokeSampler.h"

#include <QuorlinCore/Drawing/ShapeRecognition.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <QSet>

DrawingPointerInput::DrawingPointerInput(DrawingCanvasHost& host, const DrawingItemFactory& factory,
    const DrawingHitTester& hitTester, DrawingSelectionTool& selection, DrawingPolygonTool& polygon,
    DrawingTextEditor& text)
    : host_(host)
    , factory_(factory)
    , hitTester_(hitTester)
    , selection_(selection)
    , polygon_(polygon)
    , text_(text)
{
}

void DrawingPointerInput::mouseDown(QPointF local, int clickCount)
{
    if (!host_.acceptsEditingInput())
        return;
    const QPointF logical = host_.canvasGeometry().toLogical(local);
    const DrawingTool tool = host_.settings().drawTool();
    switch (tool) {
    case DrawingTool::select:
        selection_.mouseDown(local, logical);
        return;
    case DrawingTool::polygon:
        polygon_.handleClick(logical, clickCount);
        return;
    case DrawingTool::eraser:
        setEraserHover(local);
        eraseAt(local);
        return;
    case DrawingTool::numberStamp:
        stampNumber(logical);
        return;
    case DrawingTool::text:
        text_.commit();
        text_.begin(local);
        return;
    default:
        break;
    }
    startPoint_ = logical;
    currentItem_ = factory_.dragItem(tool, logical, MediaClock::now());
    if (currentItem_)
        host_.publishLiveItem(currentItem_);
    host_.requestRedraw();
}

void DrawingPointerInput::mouseDragged(QPointF local)
{
    if (!host_.acceptsEditingInput())
        return;
    const QPointF logical = host_.canvasGeometry().toLogical(local);
    switch (host_.settings().drawTool()) {
    case DrawingTool::eraser:
        setEraserHover(local);
        eraseAt(local);
        return;
    case DrawingTool::select:
        selection_.mouseDragged(logical);
        return;
    default:
        break;
    }
    if (!currentItem_)
        return;

    const DrawShape& shape = currentItem_->shape();
    const QPointF s = startPoint_;
    switch (shape.kind()) {
    case DrawShape::Kind::brush: {
        QList<QPointF> points = shape.as<DrawShape::Brush>()->points;
        FreehandStrokeSampler::append(logical, points, host_.canvasGeometry());
        currentItem_->setShape(DrawShape::brush(points));
        break;
    }
    case DrawShape::Kind::highlighter: {
        QList<QPointF> points = shape.as<DrawShape::Highlighter>()->points;
        FreehandStrokeSampler::append(logical, points, host_.canvasGeometry());
        currentItem_->setShape(DrawShape::highlighter(points));
        break;
    }
    case DrawShape::Kind::line:
        currentItem_->setShape(DrawShape::line(s, logical));
        break;
    case DrawShape::Kind::arrow:
        currentItem_->setShape(DrawShape::arrow(s, logical));
        break;
    case DrawShape::Kind::rect:
        currentItem_->setShape(DrawShape::rect(s, logical));
        break;
    case DrawShape::Kind::ellipse:
        currentItem_->setShape(DrawShape::ellipse(s, logical));
        break;
    case DrawShape::Kind::diamond:
        currentItem_->setShape(DrawShape::diamond(s, logical));
        break;
    case DrawShape::Kind::spotlightBox:
        currentItem_->setShape(DrawShape::spotlightBox(s, logical));
        break;
    default:
        break;
    }
    host_.publishLiveItem(currentItem_);
    host_.requestRedraw();
}

void DrawingPointerInput::mouseUp(QPointF, bool shiftHeld)
{
    if (!host_.acceptsEditingInput())
        return;
    switch (host_.settings().drawTool()) {
    case DrawingTool::eraser:
        setEraserHover(std::nullopt);
        break;
    case DrawingTool::select:
        selection_.mouseUp();
        break;
    default:
        if (currentItem_)
            commitCurrentItem(shiftHeld);
        break;
    }
    host_.requestRedraw();
}

void DrawingPointerInput::commitCurrentItem(bool shiftHeld)
{
    DrawnItem item = *currentItem_;
    const DrawingCanvasGeometry& geometry = host_.canvasGeometry();
    if (host_.settings().drawShapeRecognitionEnabled() && !shiftHeld) {
        if (const auto* stroke = item.shape().as<DrawShape::Brush>()) {
            if (const std::optional<DrawShape> clean
                = ShapeRecognition::recognize(geometry.localPoints(stroke->points)))
                item.setShape(DrawShape::recognized(logicalShape(*clean, geometry), stroke->points));
        }
    }
    host_.page().append(item);
    currentItem_.reset();
    if (item.lifetime())
        host_.fadeLoop().ensureRunning();
    host_.publishLiveItem(std::nullopt);
}

void DrawingPointerInput::commitCurrentItemAsIs()
{
    if (!currentItem_)
        return;
    const DrawnItem item = *currentItem_;
    currentItem_.reset();
    host_.page().append(item);
}

void DrawingPointerInput::mouseMoved(QPointF local)
{
    if (!host_.acceptsEditingInput())
        return;
    if (host_.settings().drawTool() == DrawingTool::eraser) {
        setEraserHover(local);
        return;
    }
    if (polygon_.isOpen())
        polygon_.setHoverPoint(host_.canvasGeometry().toLogical(local));
}

void DrawingPointerInput::mouseExited()
{
    setEraserHover(std::nullopt);
}

void DrawingPointerInput::setEraserHover(std::optional<QPointF> point)
{
    if (eraserHover_ == point)
        return;
    eraserHover_ = point;
    host_.requestRedraw();
}

void DrawingPointerInput::eraseAt(QPointF local)
{
    QSet<QUuid> touched;
    for (const DrawnItem& item : host_.page().items()) {
        if (hitTester_.hitTest(item, local, eraserRadius))
            touched.insert(item.id());
    }
    if (host_.page().remove(touched, true))
        host_.requestRedraw();
}

void DrawingPointerInput::stampNumber(QPointF logical)
{
    DrawingCanvasSettings& settings = host_.settings();
    const int number = settings.drawNumberStampCounter();
    const DrawnItem item = factory_.numberStamp(logical, number, MediaClock::now());
    host_.page().append(item);
    settings.setDrawNumberStampCounter(number + 1);
    if (item.lifetime())
        host_.fadeLoop().ensureRunning();
    host_.requestRedraw();
}

void DrawingPointerInput::clear()
{
    currentItem_.reset();
    eraserHover_.reset();
}

DrawShape DrawingPointerInput::logicalShape(const DrawShape& local, const DrawingCanvasGeometry& geometry)
{
    const auto point = [&](QPointF p) { return geometry.toLogical(p); };
    const auto points = [&](const QList<QPointF>& list) { return geometry.logicalPoints(list); };
    switch (local.kind()) {
    case DrawShape::Kind::brush:
        return DrawShape::brush(points(local.as<DrawShape::Brush>()->points));
    case DrawShape::Kind::highlighter:
        return DrawShape::highlighter(points(local.as<DrawShape::Highlighter>()->points));
    case DrawShape::Kind::polygon:
        return DrawShape::polygon(points(local.as<DrawShape::Polygon>()->points));
    case DrawShape::Kind::line:
        return DrawShape::line(point(local.as<DrawShape::Line>()->from), point(local.as<DrawShape::Line>()->to));
    case DrawShape::Kind::arrow:
        return DrawShape::arrow(point(local.as<DrawShape::Arrow>()->from), point(local.as<DrawShape::Arrow>()->to));
    case DrawShape::Kind::rect:
        return DrawShape::rect(point(local.as<DrawShape::Rect>()->from), point(local.as<DrawShape::Rect>()->to));
    case DrawShape::Kind::ellipse:
        return DrawShape::ellipse(
            point(local.as<DrawShape::Ellipse>()->from), point(local.as<DrawShape::Ellipse>()->to));
    case DrawShape::Kind::diamond:
        return DrawShape::diamond(
            point(local.as<DrawShape::Diamond>()->from), point(local.as<DrawShape::Diamond>()->to));
    case DrawShape::Kind::spotlightBox:
        return DrawShape::spotlightBox(
            point(local.as<DrawShape::SpotlightBox>()->from), point(local.as<DrawShape::SpotlightBox>()->to));
    case DrawShape::Kind::numberStamp: {
        const auto* stamp = local.as<DrawShape::NumberStamp>();
        return DrawShape::numberStamp(point(stamp->center), stamp->number, geometry.toLogicalLength(stamp->radius));
    }
    case DrawShape::Kind::text: {
        const auto* text = local.as<DrawShape::Text>();
        return DrawShape::text(
            point(text->origin), text->content, geometry.toLogicalLength(text->fontSize), text->fontName);
    }
    case DrawShape::Kind::recognized: {
        const auto* recognized = local.as<DrawShape::Recognized>();
        return DrawShape::recognized(logicalShape(*recognized->shape, geometry), points(recognized->originalStroke));
    }
    }
    return local;
}
