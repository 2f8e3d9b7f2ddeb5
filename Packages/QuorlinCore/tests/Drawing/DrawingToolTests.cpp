#include <QuorlinCore/Drawing/AnnotationTool.h>
#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Drawing/SelectionDrag.h>
#include <QuorlinCore/Drawing/SelectionResizeHandle.h>

#include "Support/LanguageScope.h"

#include <gtest/gtest.h>

using namespace DrawingToolShortcuts;

TEST(DrawingTool, RawValuesAreExactAndEveryToolHasAPrimaryKey)
{
    LanguageScope language;
    language.setPreferred({ "en" });
    const QList<DrawingTool> tools = allCases<DrawingTool>();
    ASSERT_EQ(tools.size(), 13);
    EXPECT_EQ(tools.first(), DrawingTool::select);
    EXPECT_EQ(tools.last(), DrawingTool::spotlightBox);
    for (DrawingTool tool : tools) {
        EXPECT_EQ(fromRawValue<DrawingTool>(rawValue(tool)), tool);
        EXPECT_TRUE(primaryShortcutItem(tool).has_value()) << rawValue(tool).toStdString();
    }
    EXPECT_EQ(fromRawValue<DrawingTool>("Brush"), std::nullopt);
    EXPECT_EQ(fromRawValue<DrawingTool>("numberStamp"), DrawingTool::numberStamp);
    EXPECT_EQ(displayNameWithPrimaryShortcut(DrawingTool::spotlightBox), "Spotlight Box (S)");
    EXPECT_EQ(displayNameWithPrimaryShortcut(DrawingTool::rect), "Rectangle (R)");
    language.setPreferred({ "ko" });
    EXPECT_EQ(displayNameWithPrimaryShortcut(DrawingTool::numberStamp), QStringLiteral("번호 스탬프 (N)"));
}

TEST(DrawingTool, MenuFlags)
{
    // Only rectangles and diamonds offer rounded corners; spotlight boxes never fade.
    QList<DrawingTool> corner, fillMenu, noFade;
    for (DrawingTool tool : allCases<DrawingTool>()) {
        if (supportsCornerMenu(tool))
            corner.append(tool);
        if (supportsFillMenu(tool))
            fillMenu.append(tool);
        if (!supportsFadeMenu(tool))
            noFade.append(tool);
    }
    EXPECT_EQ(corner, (QList<DrawingTool> { DrawingTool::rect, DrawingTool::diamond }));
    EXPECT_EQ(fillMenu,
        (QList<DrawingTool> { DrawingTool::rect, DrawingTool::ellipse, DrawingTool::polygon, DrawingTool::diamond }));
    EXPECT_EQ(noFade, (QList<DrawingTool> { DrawingTool::select, DrawingTool::eraser, DrawingTool::spotlightBox }));
    EXPECT_TRUE(supportsLineStyleMenu(DrawingTool::arrow));
    EXPECT_FALSE(supportsLineStyleMenu(DrawingTool::brush));
    EXPECT_TRUE(supportsOpacityMenu(DrawingTool::spotlightBox));
    EXPECT_FALSE(supportsOpacityMenu(DrawingTool::eraser));
}

TEST(DrawingTool, ShortcutTables)
{
    EXPECT_EQ(primaryShortcutItems().size(), 13);
    EXPECT_EQ(standardShortcutItems().size(), 15);
    EXPECT_EQ(optionShortcutItems().size(), 14);
    EXPECT_EQ(primaryShortcutItems().first().id(), "9-select");

    struct Case {
        int keyCode;
        std::optional<DrawingTool> standard;
        std::optional<DrawingTool> option;
    } cases[] = {
        { 9, DrawingTool::select, DrawingTool::select }, // V
        { 35, DrawingTool::brush, DrawingTool::brush }, // P
        { 4, DrawingTool::highlighter, std::nullopt }, // H: plain keys only
        { 7, DrawingTool::eraser, DrawingTool::eraser }, // X in both
        { 14, DrawingTool::eraser, DrawingTool::eraser }, // E
        { 16, DrawingTool::polygon, DrawingTool::polygon }, // Y
        { 1, DrawingTool::spotlightBox, DrawingTool::spotlightBox }, // S
        { 6, std::nullopt, std::nullopt }, // Z is no tool
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyCode);
        EXPECT_EQ(standardShortcutTool(c.keyCode), c.standard);
        EXPECT_EQ(optionShortcutTool(c.keyCode), c.option);
    }

    EXPECT_EQ(optionShortcutToolAt(0), DrawingTool::select);
    EXPECT_EQ(optionShortcutToolAt(13), DrawingTool::eraser);
    EXPECT_TRUE(optionShortcutItems().at(13).isLegacy);
    EXPECT_EQ(optionShortcutToolAt(14), std::nullopt);
    EXPECT_EQ(optionShortcutToolAt(-1), std::nullopt);

    // Items differing only in the legacy flag share an id but are not equal.
    const DrawingToolShortcutItem primaryX { 7, "X", DrawingTool::eraser, false };
    const DrawingToolShortcutItem legacyX { 7, "X", DrawingTool::eraser, true };
    EXPECT_EQ(primaryX.id(), legacyX.id());
    EXPECT_NE(primaryX, legacyX);
}

TEST(AnnotationTool, CasesInToolbarOrder)
{
    LanguageScope language;
    language.setPreferred({ "en" });
    const QList<AnnotationTool> tools = allCases<AnnotationTool>();
    ASSERT_EQ(tools.size(), 9);
    EXPECT_EQ(rawValue(tools.at(5)), "pen");
    EXPECT_EQ(displayName(AnnotationTool::crop), "Crop");
    EXPECT_EQ(fromRawValue<AnnotationTool>("blur"), AnnotationTool::blur);
    EXPECT_EQ(fromRawValue<AnnotationTool>("Pen"), std::nullopt);
}

TEST(SelectionResizeHandle, AnchorsSitOnTheYUpBox)
{
    const QRectF box(0, 0, 10, 20);
    EXPECT_EQ(SelectionResizeHandles::anchorPoint(SelectionResizeHandle::tl, box), QPointF(0, 20));
    EXPECT_EQ(SelectionResizeHandles::anchorPoint(SelectionResizeHandle::b, box), QPointF(5, 0));
    EXPECT_EQ(SelectionResizeHandles::anchorPoint(SelectionResizeHandle::r, box), QPointF(10, 10));
    EXPECT_EQ(allCases<SelectionResizeHandle>().size(), 8);
}

TEST(SelectionResizeHandle, ResizingMovesOnlyTheTouchedEdgesAndKeepsTheMinimumSize)
{
    const QRectF box(0, 0, 10, 10);
    struct Case {
        SelectionResizeHandle handle;
        QPointF mouse;
        QRectF result;
    } cases[] = {
        { SelectionResizeHandle::tr, { 14, 12 }, QRectF(0, 0, 14, 12) },
        { SelectionResizeHandle::bl, { -2, -3 }, QRectF(-2, -3, 12, 13) },
        { SelectionResizeHandle::t, { 99, 15 }, QRectF(0, 0, 10, 15) }, // x ignored
        { SelectionResizeHandle::l, { 4, 99 }, QRectF(4, 0, 6, 10) }, // y ignored
        // Across the opposite edge: a thin box at the pointer, not a mirrored one.
        { SelectionResizeHandle::br, { 4, 12 }, QRectF(0, 12, 4, 0.001) },
        { SelectionResizeHandle::tl, { 30, -5 }, QRectF(30, 0, 0.001, 0.001) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.handle));
        const QRectF r = SelectionResizeHandles::resized(c.handle, box, c.mouse);
        EXPECT_DOUBLE_EQ(r.x(), c.result.x());
        EXPECT_DOUBLE_EQ(r.y(), c.result.y());
        EXPECT_DOUBLE_EQ(r.width(), c.result.width());
        EXPECT_DOUBLE_EQ(r.height(), c.result.height());
    }
}

TEST(SelectionDrag, MovesAndResizesTheOriginalShape)
{
    const DrawShape rect = DrawShape::rect({ 0.2, 0.2 }, { 0.4, 0.6 });
    const SelectionDrag move = SelectionDrag::move(rect, { 0.5, 0.5 });
    EXPECT_EQ(move.shapeForPointer({ 0.6, 0.4 }).boundingBox().topLeft(), QPointF(0.3, 0.1));

    const SelectionDrag resize = SelectionDrag::resize(rect, rect.boundingBox(), SelectionResizeHandle::tr);
    const QRectF box = resize.shapeForPointer({ 0.8, 0.7 }).boundingBox();
    EXPECT_DOUBLE_EQ(box.left(), 0.2);
    EXPECT_DOUBLE_EQ(box.right(), 0.8);
    EXPECT_DOUBLE_EQ(box.bottom(), 0.7);
    // Dragging past the opposite corner collapses to the minimum size, never to nothing.
    const QRectF collapsed = resize.shapeForPointer({ 0.0, 0.0 }).boundingBox();
    EXPECT_NEAR(collapsed.width(), 0.001, 1e-12);
    EXPECT_NEAR(collapsed.height(), 0.001, 1e-12);
}
