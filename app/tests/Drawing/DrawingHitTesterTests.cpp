#include <QuorlinApp/Drawing/DrawingCanvasGeometry.h>
#include <QuorlinApp/Drawing/DrawingHitTester.h>
#include <QuorlinApp/Drawing/StandaloneDrawingCanvasSettings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A 1000 x 1000 canvas: logical (x, y) lies at local (1000 x, 1000 (1 − y)); lengths scale by 1000.
struct HitFixture {
    StandaloneDrawingCanvasSettings settings;
    DrawingCanvasGeometry geometry { NormalizedSlideSpace(settings.slideSpaceSettings()), nullptr,
        [] { return QRectF(0, 0, 1000, 1000); } };
    DrawingHitTester tester { geometry };
};

QPointF L(qreal x, qreal y) // local point to logical
{
    return QPointF(x / 1000, 1 - y / 1000);
}

DrawnItem item(DrawShape shape, qreal lineWidthPoints, bool filled = false)
{
    return DrawnItem(QUuid::createUuid(), std::move(shape), Qt::red, std::nullopt, lineWidthPoints / 1000, filled,
        DrawFillStyle::solid, DrawLineStyle::solid, true, 1, 0, std::nullopt);
}

} // namespace

TEST(DrawingHitTester, HitTable)
{
    HitFixture f;
    const DrawnItem stroke = item(DrawShape::brush({ L(100, 100), L(300, 100) }), 4);
    const DrawnItem highlighter = item(DrawShape::highlighter({ L(100, 100) }), 2); // drawn 18 wide
    const DrawnItem line = item(DrawShape::line(L(100, 100), L(300, 100)), 4);
    const DrawnItem dot = item(DrawShape::line(L(100, 100), L(100.005, 100)), 4);
    const DrawnItem rect = item(DrawShape::rect(L(100, 100), L(300, 200)), 4);
    const DrawnItem filledRect = item(DrawShape::rect(L(100, 100), L(300, 200)), 4, true);
    const DrawnItem smallRect = item(DrawShape::rect(L(100, 100), L(115, 115)), 4);
    const DrawnItem diamond = item(DrawShape::diamond(L(100, 100), L(300, 300)), 4, true);
    const DrawnItem circle = item(DrawShape::ellipse(L(400, 400), L(600, 600)), 4);
    const DrawnItem disc = item(DrawShape::ellipse(L(400, 400), L(600, 600)), 4, true);
    // A pentagram around (500, 500), radius 200, tip up: its inner pentagon is covered twice.
    QList<QPointF> pentagram;
    for (int k = 0; k < 5; ++k) {
        const qreal angle = (-90 + 144 * k) * std::numbers::pi / 180;
        pentagram.append(L(500 + 200 * std::cos(angle), 500 + 200 * std::sin(angle)));
    }
    const DrawnItem star = item(DrawShape::polygon(pentagram), 2, true);
    const QPointF lastVertex(
        500 + 200 * std::cos(0.7 * std::numbers::pi), 500 + 200 * std::sin(0.7 * std::numbers::pi));
    const QPointF closingEdgeMiddle = (lastVertex + QPointF(500, 300)) / 2;
    const DrawnItem stamp = item(DrawShape::numberStamp(L(500, 500), 3, 0.02), 2);
    const DrawnItem spotlight = item(DrawShape::spotlightBox(L(100, 100), L(300, 300)), 2);
    const DrawnItem recognizedRect
        = item(DrawShape::recognized(DrawShape::rect(L(100, 100), L(300, 200)), { L(0, 0) }), 4);

    const struct {
        const char* name;
        const DrawnItem& item;
        QPointF point;
        qreal tolerance;
        bool hit;
    } cases[] = {
        { "stroke between samples", stroke, { 200, 100 }, 8, false },
        { "stroke near a sample", stroke, { 107, 100 }, 8, true },
        { "highlighter half width", highlighter, { 108.9, 100 }, 8, true },
        { "highlighter beyond", highlighter, { 109.1, 100 }, 8, false },
        { "line within t + rw/2", line, { 200, 109.9 }, 8, true },
        { "line beyond", line, { 200, 110.1 }, 8, false },
        { "degenerate line", dot, { 100, 109.9 }, 8, true },
        { "rect middle", rect, { 200, 150 }, 8, false },
        { "rect edge band", rect, { 200, 91 }, 8, true },
        { "filled rect middle", filledRect, { 200, 150 }, 8, true },
        { "filled rect outside", filledRect, { 200, 300 }, 8, false },
        { "small rect anywhere inside", smallRect, { 107, 107 }, 8, true },
        { "diamond bounding corner", diamond, { 105, 105 }, 8, true },
        { "circle on band", circle, { 590, 500 }, 8, true }, // |v − 1| = 0.19 ≤ 0.2
        { "circle inside band", circle, { 585, 500 }, 8, false }, // |v − 1| = 0.2775
        { "circle centre", circle, { 500, 500 }, 8, false },
        { "disc centre", disc, { 500, 500 }, 8, true },
        { "polygon even-odd overlap", star, { 500, 500 }, 1, false },
        { "polygon filled tip", star, { 500, 340 }, 1, true },
        { "polygon closing edge", star, closingEdgeMiddle, 1, true },
        { "stamp radius", stamp, { 527.9, 500 }, 8, true }, // 20 + 8
        { "stamp beyond", stamp, { 528.1, 500 }, 8, false },
        { "spotlight edge", spotlight, { 105, 200 }, 8, true },
        { "spotlight interior", spotlight, { 200, 200 }, 8, false },
        { "recognized like its rect", recognizedRect, { 200, 150 }, 8, false },
        { "recognized edge", recognizedRect, { 200, 95 }, 8, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.tester.hitTest(c.item, c.point, c.tolerance), c.hit) << c.name;
}

TEST(DrawingHitTester, TextIsHitInItsMeasuredBox)
{
    HitFixture f;
    const DrawnItem text = item(DrawShape::text(L(100, 500), "Hello", 0.04, std::nullopt), 0);
    EXPECT_TRUE(f.tester.hitTest(text, { 110, 490 }, 0)); // just above the origin, inside the box
    EXPECT_FALSE(f.tester.hitTest(text, { 110, 510 }, 0)); // below the baseline box
    EXPECT_TRUE(f.tester.hitTest(text, { 110, 505 }, 8)); // within the tolerance
    EXPECT_FALSE(f.tester.hitTest(text, { 95, 400 }, 0));
}

TEST(DrawingHitTester, GeometryHelpers)
{
    EXPECT_DOUBLE_EQ(DrawingHitTester::distancePointToSegment({ 5, 5 }, { 0, 0 }, { 10, 0 }), 5);
    EXPECT_DOUBLE_EQ(DrawingHitTester::distancePointToSegment({ -3, 4 }, { 0, 0 }, { 10, 0 }), 5);
    EXPECT_DOUBLE_EQ(DrawingHitTester::distancePointToSegment({ 3, 4 }, { 0, 0 }, { 0.001, 0 }), 5);
    EXPECT_FALSE(DrawingHitTester::pointInPolygon({ 1, 1 }, {}));
    EXPECT_TRUE(DrawingHitTester::pointInPolygon({ 1, 1 }, { { 0, 0 }, { 4, 0 }, { 0, 4 } }));
    EXPECT_FALSE(DrawingHitTester::pointInPolygon({ 3, 3 }, { { 0, 0 }, { 4, 0 }, { 0, 4 } }));
}
