#include "FakeAnnotationSettings.h"

#include <QuorlinCaptureKit/Annotation/AnnotationCanvasView.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>

namespace {

struct CanvasTest : ::testing::Test {
    FakeAnnotationSettings settings;
    std::unique_ptr<AnnotationEditorModel> model;
    AnnotationCanvasView canvas;

    void open(int width, int height, QSize view = QSize(800, 600))
    {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::gray);
        model = std::make_unique<AnnotationEditorModel>(QStringLiteral("/tmp/x.png"), image, settings);
        canvas.resize(view);
        canvas.setModel(model.get());
        canvas.syncToolChange();
    }
    void useTool(AnnotationTool tool)
    {
        model->setTool(tool);
        canvas.syncToolChange();
    }
    void drag(QPointF from, QPointF to)
    {
        canvas.pressAt(from);
        canvas.dragTo(to);
        canvas.releaseAt(to);
    }
    bool key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&canvas, &event);
        return event.isAccepted();
    }
};

} // namespace

TEST_F(CanvasTest, TheImageIsFittedWholeAndCentred)
{
    open(4000, 1000);
    EXPECT_EQ(canvas.baseImageViewRect(), QRectF(0, 200, 800, 200));
    open(100, 100);
    EXPECT_EQ(canvas.baseImageViewRect(), QRectF(100, 0, 600, 600));
    // No flip between the two downward spaces; a round trip returns the point at any zoom.
    EXPECT_EQ(canvas.viewToImage(QPointF(100, 0)), QPointF(0, 0));
    canvas.setZoom(3, QPointF(250, 170));
    const QPointF p(37.5, 81.25);
    const QPointF back = canvas.viewToImage(canvas.imageToView(p));
    EXPECT_NEAR(back.x(), p.x(), 1e-9);
    EXPECT_NEAR(back.y(), p.y(), 1e-9);
}

TEST_F(CanvasTest, ZoomStaysWithinItsLimitsAndKeepsTheAnchoredPixel)
{
    open(800, 600);
    canvas.setZoom(0.2, QPointF(10, 10));
    EXPECT_EQ(canvas.zoomScale(), 1);
    EXPECT_EQ(canvas.panOffset(), QPointF());
    canvas.setZoom(20, QPointF(400, 300));
    EXPECT_EQ(canvas.zoomScale(), 8);
    canvas.resetZoom();

    const QPointF anchor(300, 250);
    const QPointF under = canvas.viewToImage(anchor);
    canvas.setZoom(2, anchor);
    const QPointF after = canvas.imageToView(under);
    EXPECT_NEAR(after.x(), anchor.x(), 1e-9);
    EXPECT_NEAR(after.y(), anchor.y(), 1e-9);

    // At zoom 2 an edge can come at most 80 points into the view.
    canvas.setPanOffset(QPointF(10000, 10000));
    canvas.clampPanOffset();
    EXPECT_EQ(canvas.panOffset(), QPointF(480, 380));
}

TEST_F(CanvasTest, PinchWheelAndDoubleTapFactors)
{
    open(800, 600);
    struct Case {
        double magnification;
        double zoom;
    } pinches[] = { { 3, 4 }, { 1.5, 4 }, { -0.9, 1 }, { -0.7, 1 }, { 0.25, 2.5 } };
    for (const Case& c : pinches) {
        canvas.resetZoom();
        canvas.setZoom(2, QPointF(400, 300));
        canvas.magnify(c.magnification, QPointF(400, 300));
        EXPECT_DOUBLE_EQ(canvas.zoomScale(), c.zoom) << c.magnification;
    }
    canvas.resetZoom();
    // A plain wheel at zoom 1 is not used; Ctrl zooms by 1.08 and 0.92.
    EXPECT_FALSE(canvas.handleScrollWheelEvent(QPointF(400, 300), QPoint(0, 120), Qt::NoModifier));
    EXPECT_EQ(canvas.panOffset(), QPointF());
    EXPECT_TRUE(canvas.handleScrollWheelEvent(QPointF(400, 300), QPoint(0, 120), Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(canvas.zoomScale(), 1.08);
    EXPECT_TRUE(canvas.handleScrollWheelEvent(QPointF(400, 300), QPoint(0, 120), Qt::ControlModifier));
    EXPECT_TRUE(canvas.handleScrollWheelEvent(QPointF(400, 300), QPoint(0, -120), Qt::AltModifier));
    EXPECT_DOUBLE_EQ(canvas.zoomScale(), 1.08 * 1.08 * 0.92);
    // Once zoomed, the content follows the wheel: rolling up brings the image down.
    canvas.setZoom(2, QPointF(400, 300));
    const double before = canvas.panOffset().y();
    EXPECT_TRUE(canvas.handleScrollWheelEvent(QPointF(400, 300), QPoint(0, 120), Qt::NoModifier));
    EXPECT_GT(canvas.panOffset().y(), before);

    canvas.resetZoom();
    canvas.setZoom(1.05, QPointF(400, 300));
    canvas.smartMagnify(QPointF(400, 300));
    EXPECT_DOUBLE_EQ(canvas.zoomScale(), 2);
    canvas.setZoom(1.06, QPointF(400, 300));
    canvas.smartMagnify(QPointF(400, 300));
    EXPECT_DOUBLE_EQ(canvas.zoomScale(), 1);
    EXPECT_EQ(canvas.panOffset(), QPointF());
}

TEST_F(CanvasTest, DragsMakeShapesOnlyPastTheirMinimumSize)
{
    open(800, 600);
    struct Case {
        AnnotationTool tool;
        QPointF from, to;
        bool kept;
    } cases[] = {
        { AnnotationTool::rect, { 10, 10 }, { 10, 10 }, false },
        { AnnotationTool::rect, { 10, 10 }, { 15, 15 }, true },
        { AnnotationTool::rect, { 10, 10 }, { 14, 20 }, false },
        { AnnotationTool::arrow, { 10, 10 }, { 13, 10 }, false },
        { AnnotationTool::arrow, { 10, 10 }, { 15, 10 }, true },
        { AnnotationTool::ellipse, { 0, 0 }, { 30, 30 }, true },
        { AnnotationTool::blur, { 0, 0 }, { 4, 30 }, false },
    };
    for (const Case& c : cases) {
        model->setItems({});
        useTool(c.tool);
        drag(c.from, c.to);
        EXPECT_EQ(model->items().size(), c.kept ? 1 : 0) << rawValue(c.tool).toStdString();
    }
    // Fill applies to rectangles and ellipses only.
    model->setShapeFilled(true);
    model->setItems({});
    for (AnnotationTool tool :
        { AnnotationTool::rect, AnnotationTool::ellipse, AnnotationTool::line, AnnotationTool::blur }) {
        useTool(tool);
        drag({ 0, 0 }, { 40, 40 });
    }
    ASSERT_EQ(model->items().size(), 4);
    EXPECT_TRUE(model->items().at(0).filled);
    EXPECT_TRUE(model->items().at(1).filled);
    EXPECT_FALSE(model->items().at(2).filled);
    EXPECT_FALSE(model->items().at(3).filled);
}

TEST_F(CanvasTest, APenDragKeepsEveryEventPoint)
{
    open(800, 600);
    useTool(AnnotationTool::pen);
    canvas.pressAt({ 0, 0 });
    for (int i = 1; i <= 40; ++i)
        canvas.dragTo({ i * 2.0, i % 3 * 5.0 });
    canvas.releaseAt({ 80, 0 });
    ASSERT_EQ(model->items().size(), 1);
    EXPECT_EQ(std::get<AnnotationShapes::Brush>(model->items().at(0).shape).points.size(), 42);
    // A click alone leaves a stroke of two equal points.
    canvas.pressAt({ 5, 5 });
    canvas.releaseAt({ 5, 5 });
    ASSERT_EQ(model->items().size(), 2);
    EXPECT_EQ(
        std::get<AnnotationShapes::Brush>(model->items().at(1).shape).points, (QList<QPointF> { { 5, 5 }, { 5, 5 } }));
}

namespace {

// Keeps the regions the canvas is asked to repaint.
struct PaintRegions : QObject {
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

QImage rendered(QWidget& widget, const QImage& onto = {}, const QRegion& region = {})
{
    if (!onto.isNull() && region.isEmpty())
        return onto; // (an empty region would render the whole widget)
    QImage image = onto.isNull() ? QImage(widget.size(), QImage::Format_ARGB32_Premultiplied) : onto;
    // The window's background first, as a screen gets it under a repainted area.
    QPainter painter(&image);
    if (!region.isEmpty())
        painter.setClipRegion(region);
    painter.fillRect(image.rect(), Qt::white);
    painter.end();
    // (The region's top-left corner lands on the offset.)
    widget.render(&image, region.boundingRect().topLeft(), region);
    return image;
}

} // namespace

TEST_F(CanvasTest, ADragRepaintsOnlyWhatTheShapeCoveredAndTheScreenStaysRight)
{
    open(1000, 800);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.windowHandle(), QuorlinTest::loadedMachineCeilingMs));
    QCoreApplication::processEvents();
    PaintRegions regions;
    canvas.installEventFilter(&regions);

    struct Case {
        AnnotationTool tool;
        double zoom;
        QList<QPointF> path;
    } cases[] = {
        // The arrow shrinks back, so the old head must be wiped; at zoom 4 every pixel is 3 points.
        { AnnotationTool::arrow, 1, { { 100, 100 }, { 600, 400 }, { 400, 300 }, { 120, 110 } } },
        { AnnotationTool::arrow, 4, { { 480, 380 }, { 530, 420 }, { 500, 390 } } },
        { AnnotationTool::rect, 1, { { 200, 200 }, { 700, 600 }, { 260, 230 } } },
        { AnnotationTool::pen, 1, { { 50, 50 }, { 90, 60 }, { 150, 40 }, { 160, 300 } } },
        { AnnotationTool::blur, 1, { { 300, 300 }, { 500, 450 }, { 350, 320 } } },
    };
    for (const Case& c : cases) {
        const std::string name = rawValue(c.tool).toStdString() + " at zoom " + std::to_string(int(c.zoom));
        canvas.resetZoom();
        canvas.setZoom(c.zoom, QPointF(400, 300));
        useTool(c.tool);
        model->setItems({});
        QCoreApplication::processEvents();
        QImage screen = rendered(canvas);
        canvas.pressAt(c.path.first());
        for (qsizetype i = 0; i <= c.path.size(); ++i) {
            regions.region = QRegion();
            if (i > 0 && i < c.path.size())
                canvas.dragTo(c.path.at(i));
            QCoreApplication::processEvents();
            // What a screen holds that only ever received the repainted regions.
            screen = rendered(canvas, screen, regions.region);
            if (i > 0 && i < c.path.size()) {
                EXPECT_FALSE(regions.region.isEmpty()) << name;
                EXPECT_LT(regions.region.boundingRect().width() * regions.region.boundingRect().height(),
                    canvas.width() * canvas.height())
                    << name;
            }
        }
        EXPECT_EQ(screen, rendered(canvas)) << name;
        canvas.releaseAt(c.path.last());
    }

    // The finished picture follows the document: a new item, its undo, the selection frame.
    useTool(AnnotationTool::arrow);
    canvas.resetZoom();
    model->setItems({});
    const QImage empty = rendered(canvas);
    drag({ 100, 100 }, { 500, 300 });
    const QImage withArrow = rendered(canvas);
    EXPECT_NE(withArrow, empty);
    model->setSelectedIndex(0);
    EXPECT_NE(rendered(canvas), withArrow);
    model->setSelectedIndex(std::nullopt);
    EXPECT_EQ(rendered(canvas), withArrow);
    model->undo();
    EXPECT_EQ(rendered(canvas), empty);
    canvas.removeEventFilter(&regions);
}

TEST_F(CanvasTest, HitTestingTakesTheTopItemWithinEightPixels)
{
    open(800, 600);
    AnnotationItem lower;
    lower.shape = AnnotationShapes::Rect { QRectF(100, 100, 100, 50) };
    AnnotationItem upper;
    upper.shape = AnnotationShapes::Rect { QRectF(150, 120, 100, 50) };
    model->setItems({ lower, upper });
    EXPECT_EQ(canvas.hitTestImage({ 98, 120 }), 0);
    EXPECT_EQ(canvas.hitTestImage({ 91, 120 }), std::nullopt);
    EXPECT_EQ(canvas.hitTestImage({ 160, 130 }), 1);
}

TEST_F(CanvasTest, HandlesResizeAboutTheirAnchor)
{
    using H = AnnotationCanvasView::ObjectResizeHandle;
    const QRectF start(100, 100, 100, 50);
    EXPECT_EQ(AnnotationCanvasView::resizedObjectBounds(
                  H::se, start, start.bottomRight(), start.bottomRight() + QPointF(50, 10)),
        QRectF(100, 100, 150, 75));
    // A horizontal line's selection is 8 high; its e handle brings it to 24 and the line follows.
    const AnnotationShape line = AnnotationShapes::Line { { 100, 200 }, { 200, 200 } };
    const QRectF selection = AnnotationCanvasView::selectionRect(line);
    EXPECT_EQ(selection.height(), 8);
    const QRectF grown = AnnotationCanvasView::resizedObjectBounds(
        H::e, selection, QPointF(selection.right(), 200), QPointF(selection.right() + 20, 200));
    EXPECT_EQ(grown.height(), 24);
    const auto moved = std::get<AnnotationShapes::Line>(AnnotationCanvasView::resizedShape(line, selection, grown));
    EXPECT_DOUBLE_EQ(moved.from.y(), 208);
    // Text scales its font with the selection and stops at 6.
    const AnnotationShape text = AnnotationShapes::Text { { 0, 0 }, "Hi", 20 };
    const QRectF box(0, 0, 40, 30);
    EXPECT_DOUBLE_EQ(
        std::get<AnnotationShapes::Text>(AnnotationCanvasView::resizedShape(text, box, QRectF(0, 0, 40, 60))).fontSize,
        40);
    EXPECT_DOUBLE_EQ(
        std::get<AnnotationShapes::Text>(AnnotationCanvasView::resizedShape(text, box, QRectF(0, 0, 1, 1))).fontSize,
        6);

    // Through the pointer: a press on a handle of the selected item resizes it even under
    // another item.
    open(800, 600);
    AnnotationItem item;
    item.shape = AnnotationShapes::Rect { start };
    AnnotationItem cover;
    cover.shape = AnnotationShapes::Rect { QRectF(180, 130, 100, 100) };
    model->setItems({ item, cover });
    model->setSelectedIndex(0);
    useTool(AnnotationTool::select);
    drag(start.bottomRight(), start.bottomRight() + QPointF(50, 10));
    EXPECT_EQ(std::get<AnnotationShapes::Rect>(model->items().at(0).shape).frame, QRectF(100, 100, 150, 75));
}

TEST_F(CanvasTest, CropRectanglesSurviveAtFourAndApplyAboveIt)
{
    open(800, 600);
    useTool(AnnotationTool::crop);
    EXPECT_EQ(canvas.cropRect(), QRectF(0, 0, 800, 600));
    drag({ 500, 500 }, { 510, 505 }); // inside: a frame as large as the image stays over it
    EXPECT_EQ(canvas.cropRect(), QRectF(0, 0, 800, 600));
    canvas.setCropRect(QRectF(100, 100, 200, 200));
    drag({ 200, 200 }, { 260, 230 }); // a smaller one moves
    EXPECT_EQ(canvas.cropRect(), QRectF(160, 130, 200, 200));
    drag({ 260, 230 }, { 2000, 230 }); // and stops at the image's edge
    EXPECT_EQ(canvas.cropRect(), QRectF(600, 130, 200, 200));
    canvas.cancelCrop();
    drag({ 700, 100 }, { 700, 100 }); // a click makes a rectangle too small to keep
    EXPECT_FALSE(canvas.cropRect().has_value());

    canvas.setCropRect(QRectF(10, 10, 4, 10));
    canvas.releaseAt({ 0, 0 });
    ASSERT_TRUE(canvas.cropRect().has_value());
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_EQ(model->imagePixelSize(), QSizeF(800, 600));
    canvas.setCropRect(QRectF(10, 10, 4.5, 10));
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_EQ(model->imagePixelSize(), QSizeF(5, 10));
    EXPECT_FALSE(canvas.cropRect().has_value());

    // The w handle dragged past the right edge turns the rectangle over.
    open(800, 600);
    useTool(AnnotationTool::crop);
    canvas.setCropRect(QRectF(100, 100, 200, 200));
    drag({ 100, 200 }, { 400, 200 });
    EXPECT_EQ(canvas.cropRect(), QRectF(300, 100, 100, 200));
    // Another tool drops it; crop again starts over the whole image.
    useTool(AnnotationTool::arrow);
    EXPECT_FALSE(canvas.cropRect().has_value());
    useTool(AnnotationTool::crop);
    EXPECT_EQ(canvas.cropRect(), QRectF(0, 0, 800, 600));
}

TEST_F(CanvasTest, KeysUndoRedoDeleteAndZoom)
{
    open(800, 600);
    AnnotationItem a, b, c;
    for (AnnotationItem* item : { &a, &b, &c })
        item->shape = AnnotationShapes::Rect { QRectF(10, 10, 20, 20) };
    model->setItems({ a, b, c });
    EXPECT_FALSE(key(Qt::Key_Delete)); // nothing selected: passed on
    model->setSelectedIndex(1);
    EXPECT_TRUE(key(Qt::Key_Backspace));
    EXPECT_EQ(model->items().size(), 2);
    EXPECT_EQ(model->selectedIndex(), std::nullopt);
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier));
    ASSERT_EQ(model->items().size(), 1);
    EXPECT_EQ(model->items().at(0).id, a.id); // B does not come back
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(model->items().size(), 2);
    EXPECT_FALSE(key(Qt::Key_Z));

    struct Case {
        int key;
        double zoom;
    } zooms[] = { { Qt::Key_Equal, 1.25 }, { Qt::Key_Equal, 1.5625 }, { Qt::Key_Minus, 1.25 }, { Qt::Key_0, 1 } };
    for (const Case& z : zooms) {
        EXPECT_TRUE(key(z.key, Qt::ControlModifier));
        EXPECT_NEAR(canvas.zoomScale(), z.zoom, 1e-9);
    }
}

TEST_F(CanvasTest, EscapeEndsTheInlineTextAndKeepsIt)
{
    open(800, 600);
    useTool(AnnotationTool::text);
    const struct {
        const char* name;
        QString typed;
        qsizetype items;
    } cases[] = {
        { "a word", QStringLiteral("draft note"), 1 },
        { "an empty field", QString(), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->setItems({});
        canvas.pressAt({ 40, 50 });
        QPointer<QLineEdit> field = canvas.activeTextField();
        ASSERT_NE(field, nullptr);
        field->setText(c.typed);
        QKeyEvent shortcutOverride(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &shortcutOverride);
        EXPECT_TRUE(shortcutOverride.isAccepted()) << "a window shortcut could take Escape from the field";
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(canvas.activeTextField(), nullptr);
        ASSERT_EQ(model->items().size(), c.items);
        if (c.items > 0) {
            EXPECT_EQ(std::get<AnnotationShapes::Text>(model->items().at(0).shape).string, c.typed);
        }
        // Keys after Escape no longer reach the field.
        if (field) {
            EXPECT_TRUE(field->isHidden());
        }
    }
}

TEST_F(CanvasTest, InlineTextCommitsOnTheNextPress)
{
    open(800, 600);
    useTool(AnnotationTool::text);
    canvas.pressAt({ 50, 60 });
    ASSERT_NE(canvas.activeTextField(), nullptr);
    canvas.activeTextField()->setText("   ");
    canvas.pressAt({ 200, 200 });
    ASSERT_EQ(model->items().size(), 1);
    EXPECT_EQ(std::get<AnnotationShapes::Text>(model->items().at(0).shape).origin, QPointF(50, 60));
    canvas.commitPendingTextIfAny(); // the second field is empty
    EXPECT_EQ(model->items().size(), 1);
}
