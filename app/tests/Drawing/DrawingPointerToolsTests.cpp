#include "DrawingTestSupport.h"

#include <QuorlinApp/Drawing/DrawingCanvasGeometry.h>
#include <QuorlinApp/Drawing/FreehandStrokeSampler.h>

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace DrawingTest;

namespace {

constexpr qreal unit = 300; // the shorter side of the test canvas

QPointF logical(QPointF local)
{
    return QPointF(local.x() / 400, 1 - local.y() / 300);
}

void expectPoint(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

// Points along a closed rectangle, 20 per side, in local points.
QList<QPoint> rectangleStroke()
{
    const QList<QPoint> corners { { 100, 100 }, { 300, 100 }, { 300, 220 }, { 100, 220 }, { 100, 100 } };
    QList<QPoint> points;
    for (qsizetype i = 0; i + 1 < corners.size(); ++i) {
        for (int s = 0; s < 20; ++s)
            points.append(corners.at(i) + (corners.at(i + 1) - corners.at(i)) * s / 20);
    }
    points.append(corners.last());
    return points;
}

} // namespace

TEST(DrawingPointerTools, EachDraggingToolCommitsItsShapeWithTheSettings)
{
    using K = DrawShape::Kind;
    const struct {
        DrawingTool tool;
        K kind;
        bool fades;
    } cases[] = {
        { DrawingTool::brush, K::brush, true },
        { DrawingTool::highlighter, K::highlighter, true },
        { DrawingTool::line, K::line, true },
        { DrawingTool::arrow, K::arrow, true },
        { DrawingTool::rect, K::rect, true },
        { DrawingTool::ellipse, K::ellipse, true },
        { DrawingTool::diamond, K::diamond, true },
        { DrawingTool::spotlightBox, K::spotlightBox, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.tool).toStdString());
        Canvas canvas;
        canvas.settings->setDrawTool(c.tool);
        canvas.settings->setDrawAutoFadeEnabled(true);
        canvas.settings->setDrawLineWidth(6);
        canvas.settings->setDrawOpacity(1.5);
        canvas.settings->setLineStyle(DrawLineStyle::dashed);
        strokeThrough(canvas.view.get(), { { 40, 250 }, { 100, 200 }, { 160, 150 } });

        ASSERT_EQ(canvas.storedItems().size(), 1);
        const DrawnItem item = canvas.storedItems().first();
        EXPECT_EQ(item.shape().kind(), c.kind);
        EXPECT_EQ(item.lifetime().has_value(), c.fades);
        EXPECT_DOUBLE_EQ(item.opacity(), 1);
        EXPECT_FALSE(canvas.store().liveItem().has_value());
        EXPECT_FALSE(canvas.view->currentItem().has_value());
        const bool freehand = c.kind == K::brush || c.kind == K::highlighter;
        EXPECT_EQ(item.lineStyle(), freehand ? DrawLineStyle::solid : DrawLineStyle::dashed);
        if (c.kind == K::spotlightBox) {
            EXPECT_EQ(item.color(), QColor(Qt::white));
            EXPECT_DOUBLE_EQ(item.lineWidth(), 2 / unit);
        } else {
            EXPECT_DOUBLE_EQ(item.lineWidth(), 6 / unit);
        }
        // Two-point shapes run from the press to the last drag point.
        const QRectF box = item.shape().boundingBox();
        expectPoint(box.topLeft(), logical({ 40, 250 }));
        expectPoint(box.bottomRight(), logical({ 160, 150 }));
    }
}

TEST(DrawingPointerTools, ShapesAreFilledOnlyWhileFillIsOn)
{
    for (bool filled : { false, true }) {
        Canvas canvas;
        canvas.settings->setDrawTool(DrawingTool::rect);
        canvas.settings->setDrawBackgroundColor(Qt::yellow);
        canvas.settings->setDrawFilled(filled);
        strokeThrough(canvas.view.get(), { { 40, 40 }, { 140, 140 } });
        const DrawnItem item = canvas.storedItems().first();
        EXPECT_EQ(item.filled(), filled);
        EXPECT_EQ(item.fillColor(), filled ? std::optional<QColor>(QColor(Qt::yellow)) : std::nullopt);
    }
}

TEST(DrawingPointerTools, LiveItemFollowsTheDragAndAClickCommitsAZeroLengthShape)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::line);
    QTest::mousePress(canvas.view.get(), Qt::LeftButton, Qt::NoModifier, { 50, 50 });
    ASSERT_TRUE(canvas.store().liveItem());
    QTest::mouseMove(canvas.view.get(), { 90, 50 });
    expectPoint(canvas.store().liveItem()->shape().as<DrawShape::Line>()->to, logical({ 90, 50 }));
    QTest::mouseRelease(canvas.view.get(), Qt::LeftButton, Qt::NoModifier, { 90, 50 });

    click(canvas.view.get(), { 200, 200 });
    ASSERT_EQ(canvas.storedItems().size(), 2);
    // The list is a copy: keep it while pointing into it.
    const QList<DrawnItem> items = canvas.storedItems();
    const auto* zero = items.last().shape().as<DrawShape::Line>();
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->from, zero->to);
}

TEST(DrawingPointerTools, FreehandStrokeIsThinnedAndFilledInInViewPoints)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::brush);
    QWidget* view = canvas.view.get();
    press(view, { 100, 100 });
    drag(view, { 100.5, 100 }); // under 0.7 points: dropped
    EXPECT_EQ(canvas.view->currentItem()->shape().as<DrawShape::Brush>()->points.size(), 1);
    drag(view, { 101, 100 }); // 1 point from the last kept point
    EXPECT_EQ(canvas.view->currentItem()->shape().as<DrawShape::Brush>()->points.size(), 2);
    drag(view, { 124, 100 }); // 23 points: three inserted points, four segments
    const QList<QPointF> points = canvas.view->currentItem()->shape().as<DrawShape::Brush>()->points;
    ASSERT_EQ(points.size(), 6);
    for (int i = 1; i <= 3; ++i)
        expectPoint(points.at(1 + i), logical({ 101 + 23.0 * i / 4, 100 }));
    drag(view, { 324, 100 }); // 200 points: capped at 11 inserted points
    EXPECT_EQ(canvas.view->currentItem()->shape().as<DrawShape::Brush>()->points.size(), 6 + 11 + 1);
    release(view, { 324, 100 });
}

TEST(DrawingPointerTools, SamplerMeasuresStepsOnTheContentRectangle)
{
    StandaloneDrawingCanvasSettings settings;
    // A long thin view: logical x and y have different scales, the distance is in view points.
    const DrawingCanvasGeometry geometry(
        NormalizedSlideSpace(settings.slideSpaceSettings()), nullptr, [] { return QRectF(0, 0, 1000, 100); });
    const struct {
        QPointF step;
        int added;
    } cases[] = { { { 0.69, 0 }, 0 }, { { 0, 0.7 }, 1 }, { { 9.9, 0 }, 1 }, { { 0, 10 }, 2 }, { { 30, 40 }, 10 },
        { { 1000, 0 }, 12 } };
    for (const auto& c : cases) {
        QList<QPointF> stroke { geometry.toLogical({ 0, 50 }) };
        FreehandStrokeSampler::append(geometry.toLogical(QPointF(0, 50) + c.step), stroke, geometry);
        EXPECT_EQ(stroke.size() - 1, c.added) << c.step.x() << "," << c.step.y();
    }
}

TEST(DrawingPointerTools, ShapeRecognitionTurnsPenStrokesIntoCleanShapes)
{
    const struct {
        const char* name;
        DrawingTool tool;
        bool recognition;
        Qt::KeyboardModifiers releaseModifiers;
        DrawShape::Kind expected;
    } cases[] = {
        { "recognised", DrawingTool::brush, true, Qt::NoModifier, DrawShape::Kind::recognized },
        { "shift held", DrawingTool::brush, true, Qt::ShiftModifier, DrawShape::Kind::brush },
        { "highlighter", DrawingTool::highlighter, true, Qt::NoModifier, DrawShape::Kind::highlighter },
        { "recognition off", DrawingTool::brush, false, Qt::NoModifier, DrawShape::Kind::brush },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.settings->setDrawTool(c.tool);
        canvas.settings->setDrawShapeRecognitionEnabled(c.recognition);
        strokeThrough(canvas.view.get(), rectangleStroke(), c.releaseModifiers);
        const DrawShape shape = canvas.storedItems().first().shape();
        ASSERT_EQ(shape.kind(), c.expected);
        if (const auto* recognized = shape.as<DrawShape::Recognized>()) {
            ASSERT_EQ(recognized->shape->kind(), DrawShape::Kind::rect);
            const QRectF box = recognized->shape->boundingBox();
            expectPoint(box.topLeft(), logical({ 100, 220 }));
            expectPoint(box.bottomRight(), logical({ 300, 100 }));
            EXPECT_GE(recognized->originalStroke.size(), 80);
        }
    }
}

TEST(DrawingPointerTools, NumberStampsCountOnFromTheCounter)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::numberStamp);
    canvas.settings->setDrawLineWidth(4);
    for (int i = 0; i < 5; ++i)
        click(canvas.view.get(), { 40 + 60 * i, 150 });
    ASSERT_EQ(canvas.storedItems().size(), 5);
    const QList<DrawnItem> items = canvas.storedItems();
    for (int i = 0; i < 5; ++i) {
        const auto* stamp = items.at(i).shape().as<DrawShape::NumberStamp>();
        ASSERT_TRUE(stamp);
        EXPECT_EQ(stamp->number, i + 1);
        EXPECT_DOUBLE_EQ(stamp->radius, 20 / unit); // 4 × 1.5 + 14 points
    }
    EXPECT_EQ(canvas.settings->drawNumberStampCounter(), 6);

    // The reset (setting the counter back) restarts the numbering.
    canvas.settings->setDrawNumberStampCounter(1);
    click(canvas.view.get(), { 200, 50 });
    EXPECT_EQ(canvas.storedItems().last().shape().as<DrawShape::NumberStamp>()->number, 1);
}

TEST(DrawingPointerTools, EraserRemovesTouchedItemsAndEmptiesRedoOnlyWhenItErases)
{
    Canvas canvas;
    strokeThrough(canvas.view.get(), { { 20, 20 }, { 120, 20 } });
    strokeThrough(canvas.view.get(), { { 20, 200 }, { 120, 200 } });
    strokeThrough(canvas.view.get(), { { 20, 250 }, { 120, 250 } });
    canvas.view->undo();
    canvas.settings->setDrawTool(DrawingTool::eraser);

    click(canvas.view.get(), { 300, 100 }); // nothing there
    EXPECT_EQ(canvas.storedItems().size(), 2);
    EXPECT_EQ(canvas.store().snapshot(0).redoStack.size(), 1);

    // Dragging through both remaining strokes erases each as it is touched.
    strokeThrough(canvas.view.get(), { { 20, 35 }, { 20, 100 }, { 20, 190 } });
    EXPECT_TRUE(canvas.storedItems().isEmpty());
    EXPECT_TRUE(canvas.store().snapshot(0).redoStack.isEmpty());
    EXPECT_FALSE(canvas.view->pointerInput().eraserHoverPoint().has_value());
}

TEST(DrawingPointerTools, DraggingWithClickToolsChangesNothing)
{
    for (DrawingTool tool : { DrawingTool::polygon, DrawingTool::numberStamp, DrawingTool::text }) {
        Canvas canvas;
        canvas.settings->setDrawTool(tool);
        QTest::mousePress(canvas.view.get(), Qt::LeftButton, Qt::NoModifier, { 50, 50 });
        QTest::mouseMove(canvas.view.get(), { 150, 150 });
        EXPECT_FALSE(canvas.store().liveItem().has_value());
        EXPECT_FALSE(canvas.view->currentItem().has_value());
    }
}

TEST(DrawingPolygonTool, ClicksPlaceVerticesAndADoubleClickCloses)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::polygon);
    QWidget* view = canvas.view.get();
    press(view, { 50, 50 });
    release(view, { 50, 50 });
    press(view, { 150, 50 });
    release(view, { 150, 50 });
    EXPECT_TRUE(canvas.settings->drawPolygonInProgress());
    EXPECT_EQ(canvas.store().livePolygonPoints().size(), 2);
    hover(view, { 120, 150 });
    ASSERT_TRUE(canvas.store().livePolygonHoverPoint());
    expectPoint(*canvas.store().livePolygonHoverPoint(), logical({ 120, 150 }));

    // A double-click: its first press adds the third vertex, its second closes.
    press(view, { 100, 150 });
    release(view, { 100, 150 });
    doublePress(view, { 100, 150 });
    release(view, { 100, 150 });

    ASSERT_EQ(canvas.storedItems().size(), 1);
    EXPECT_EQ(canvas.storedItems().first().shape().as<DrawShape::Polygon>()->points.size(), 3);
    EXPECT_FALSE(canvas.settings->drawPolygonInProgress());
    EXPECT_TRUE(canvas.store().livePolygonPoints().isEmpty());
}

TEST(DrawingPolygonTool, ClickNearTheFirstVertexClosesFromTheThirdVertexOn)
{
    {
        Canvas canvas(nullptr, QSize(300, 300)); // square content
        canvas.settings->setDrawTool(DrawingTool::polygon);
        for (QPoint p : { QPoint(50, 50), QPoint(150, 50), QPoint(150, 150) })
            click(canvas.view.get(), p);
        click(canvas.view.get(), { 60, 50 }); // 10 points from the first vertex
        ASSERT_EQ(canvas.storedItems().size(), 1);
        EXPECT_EQ(canvas.storedItems().first().shape().as<DrawShape::Polygon>()->points.size(), 3);
    }
    {
        Canvas canvas(nullptr, QSize(300, 300));
        canvas.settings->setDrawTool(DrawingTool::polygon);
        for (QPoint p : { QPoint(50, 50), QPoint(150, 50), QPoint(50, 50) })
            click(canvas.view.get(), p);
        EXPECT_TRUE(canvas.storedItems().isEmpty());
        EXPECT_EQ(canvas.view->polygonTool().vertices().size(), 3);
    }
}

TEST(DrawingPolygonTool, EscapeUndoAndAnotherToolDropTheOpenPolygon)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::polygon);
    const auto openTwoVertices = [&] {
        click(canvas.view.get(), { 50, 50 });
        click(canvas.view.get(), { 150, 50 });
        ASSERT_TRUE(canvas.settings->drawPolygonInProgress());
    };
    openTwoVertices();
    QTest::keyClick(canvas.view.get(), Qt::Key_Escape);
    EXPECT_FALSE(canvas.settings->drawPolygonInProgress());
    EXPECT_TRUE(canvas.settings->isDrawMode()); // the first Escape only dropped the polygon
    QTest::keyClick(canvas.view.get(), Qt::Key_Escape);
    EXPECT_FALSE(canvas.settings->isDrawMode());

    canvas.settings->setDrawMode(true);
    openTwoVertices();
    canvas.settings->setDrawTool(DrawingTool::brush);
    EXPECT_FALSE(canvas.view->polygonTool().isOpen());
    EXPECT_TRUE(canvas.storedItems().isEmpty());
}

TEST(DrawingTextTool, ReturnCommitsTheTrimmedTextAtTheClick)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::text);
    canvas.settings->setDrawFontSize(24);
    canvas.settings->setLineStyle(DrawLineStyle::dotted);
    canvas.settings->setDrawFilled(true);
    click(canvas.view.get(), { 300, 100 });
    QLineEdit* field = canvas.view->textEditor().field();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(canvas.settings->drawTextEditingActive());
    // 100 points from the right edge: the minimum width reaches past it.
    EXPECT_EQ(field->width(), 160);
    EXPECT_EQ(field->height(), 24 + 14);
    QTest::keyClicks(field, "  Hello  ");
    QTest::keyClick(field, Qt::Key_Return);

    ASSERT_EQ(canvas.storedItems().size(), 1);
    const DrawnItem item = canvas.storedItems().first();
    const auto* text = item.shape().as<DrawShape::Text>();
    EXPECT_EQ(text->content, "Hello");
    expectPoint(text->origin, logical({ 300, 100 }));
    EXPECT_DOUBLE_EQ(text->fontSize, 24 / unit);
    EXPECT_FALSE(text->fontName.has_value());
    EXPECT_EQ(item.lineWidth(), 0);
    EXPECT_FALSE(item.filled());
    EXPECT_FALSE(item.fillColor().has_value());
    EXPECT_EQ(item.lineStyle(), DrawLineStyle::solid);
    EXPECT_FALSE(canvas.settings->drawTextEditingActive());
    EXPECT_EQ(canvas.view->textEditor().field(), nullptr);
}

// Far from the right edge the field reaches to 12 points before it, whatever its text.
TEST(DrawingTextTool, TheFieldReachesToTheCanvasEdge)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::text);
    canvas.settings->setDrawFontSize(24);
    for (const int x : { 20, 200 }) {
        click(canvas.view.get(), { x, 100 });
        QLineEdit* field = canvas.view->textEditor().field();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->x(), x - 4);
        EXPECT_EQ(field->width(), canvas.view->width() - x - 12) << x;
        QTest::keyClicks(field, QString(200, QLatin1Char('W')));
        EXPECT_EQ(field->width(), canvas.view->width() - x - 12) << "it scrolls, it does not grow";
    }
}

TEST(DrawingTextTool, EscapeDiscardsAndANewClickCommitsTheOpenField)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::text);
    click(canvas.view.get(), { 50, 100 });
    QTest::keyClicks(canvas.view->textEditor().field(), "gone");
    QTest::keyClick(canvas.view->textEditor().field(), Qt::Key_Escape);
    EXPECT_TRUE(canvas.storedItems().isEmpty());
    EXPECT_FALSE(canvas.settings->drawTextEditingActive());

    click(canvas.view.get(), { 50, 100 });
    QTest::keyClicks(canvas.view->textEditor().field(), "first");
    click(canvas.view.get(), { 50, 200 });
    ASSERT_EQ(canvas.storedItems().size(), 1);
    EXPECT_EQ(canvas.storedItems().first().shape().as<DrawShape::Text>()->content, "first");
    EXPECT_TRUE(canvas.view->textEditor().isEditing());

    // Text to text keeps the field; text to pen commits it; white space alone commits nothing.
    QTest::keyClicks(canvas.view->textEditor().field(), "second");
    canvas.settings->setDrawTool(DrawingTool::text);
    EXPECT_TRUE(canvas.view->textEditor().isEditing());
    canvas.settings->setDrawTool(DrawingTool::brush);
    EXPECT_EQ(canvas.storedItems().size(), 2);
    canvas.settings->setDrawTool(DrawingTool::text);
    click(canvas.view.get(), { 50, 250 });
    QTest::keyClicks(canvas.view->textEditor().field(), "   ");
    QTest::keyClick(canvas.view->textEditor().field(), Qt::Key_Return);
    EXPECT_EQ(canvas.storedItems().size(), 2);
}

TEST(DrawingSelectTool, PicksTheTopmostItemAndMovesItByItsBox)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::rect);
    strokeThrough(canvas.view.get(), { { 50, 50 }, { 150, 150 } });
    strokeThrough(canvas.view.get(), { { 100, 100 }, { 200, 200 } });
    const QUuid lower = canvas.storedItems().at(0).id();
    const QUuid upper = canvas.storedItems().at(1).id();
    canvas.settings->setDrawTool(DrawingTool::select);

    click(canvas.view.get(), { 100, 100 }); // on both outlines: the later one wins
    EXPECT_EQ(canvas.view->selectedItemID(), upper);

    // Inside the selected box, away from its outline, and over the other item: moves the selection.
    strokeThrough(canvas.view.get(), { { 140, 140 }, { 160, 150 }, { 180, 160 } });
    const QRectF moved = canvas.storedItems().at(1).shape().boundingBox();
    expectPoint(moved.topLeft(), logical({ 140, 220 }));
    EXPECT_EQ(canvas.view->selectedItemID(), upper);
    EXPECT_EQ(canvas.storedItems().at(0).shape().boundingBox().topLeft(), logical({ 50, 150 }));

    // Empty canvas deselects; again changes nothing.
    click(canvas.view.get(), { 380, 20 });
    EXPECT_FALSE(canvas.view->selectedItemID());
    click(canvas.view.get(), { 380, 20 });
    EXPECT_FALSE(canvas.view->selectedItemID());
    EXPECT_NE(lower, upper);
}

TEST(DrawingSelectTool, TopLeftHandleResizesWithoutFlipping)
{
    Canvas canvas;
    canvas.settings->setDrawTool(DrawingTool::rect);
    strokeThrough(canvas.view.get(), { { 100, 100 }, { 200, 200 } });
    canvas.settings->setDrawTool(DrawingTool::select);
    click(canvas.view.get(), { 100, 150 });
    ASSERT_TRUE(canvas.view->selectedItemID());

    // The top-left handle on screen: drag it 50 points left and up.
    strokeThrough(canvas.view.get(), { { 100, 100 }, { 50, 50 } });
    QRectF box = canvas.storedItems().first().shape().boundingBox();
    expectPoint(box.topLeft(), logical({ 50, 200 }));
    expectPoint(box.bottomRight(), logical({ 200, 50 }));

    // Past the opposite corner: the box stays a thin box, never mirrored.
    strokeThrough(canvas.view.get(), { { 50, 50 }, { 300, 280 } });
    box = canvas.storedItems().first().shape().boundingBox();
    EXPECT_GT(box.width(), 0);
    EXPECT_GT(box.height(), 0);
    EXPECT_LE(box.width(), 0.0011);
}
