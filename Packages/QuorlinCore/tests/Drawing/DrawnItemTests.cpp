#include "Drawing/DrawingTestSupport.h"
#include "Support/LanguageScope.h"

#include <QuorlinCore/Drawing/DrawAutoFadeShortcut.h>
#include <QuorlinCore/Drawing/DrawFillStyle.h>
#include <QuorlinCore/Drawing/DrawLineStyle.h>
#include <QuorlinCore/Drawing/DrawShape.h>
#include <QuorlinCore/Drawing/DrawingStylePresets.h>
#include <QuorlinCore/Drawing/DrawnItem.h>

#include <gtest/gtest.h>

namespace {

void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

} // namespace

TEST(DrawShape, BoundingBoxesByCase)
{
    struct Case {
        const char* name;
        DrawShape shape;
        QRectF box;
    } cases[] = {
        { "empty brush", DrawShape::brush({}), QRectF(0, 0, 0, 0) },
        { "one-point brush", DrawShape::brush({ { 0.3, 0.4 } }), QRectF(0.3, 0.4, 0, 0) },
        { "polygon", DrawShape::polygon({ { 0.5, 0.1 }, { 0.2, 0.9 }, { 0.7, 0.3 } }), QRectF(0.2, 0.1, 0.5, 0.8) },
        { "rect dragged backwards", DrawShape::rect({ 0.8, 0.6 }, { 0.2, 0.1 }), QRectF(0.2, 0.1, 0.6, 0.5) },
        { "stamp", DrawShape::numberStamp({ 0.5, 0.5 }, 3, 0.1), QRectF(0.4, 0.4, 0.2, 0.2) },
        { "text", DrawShape::text({ 0.1, 0.2 }, "abcd", 0.1, std::nullopt), QRectF(0.1, 0.2, 0.22, 0.14) },
        { "empty text", DrawShape::text({ 0, 0 }, "", 0.02, std::nullopt), QRectF(0, 0, 0.011, 0.028) },
        { "tiny empty text", DrawShape::text({ 0, 0 }, "", 0.001, std::nullopt), QRectF(0, 0, 0.005, 0.005) },
        { "zero-size text", DrawShape::text({ 0, 0 }, "hello", 0, std::nullopt), QRectF(0, 0, 0.005, 0.005) },
        // Two characters, however many code units they take.
        { "text counts characters", DrawShape::text({ 0, 0 }, QStringLiteral("한👍🏽"), 1, "X"),
            QRectF(0, 0, 1.1, 1.4) },
        { "recognized uses its inner shape",
            DrawShape::recognized(DrawShape::ellipse({ 0.1, 0.1 }, { 0.3, 0.2 }), { { 0, 0 }, { 1, 1 } }),
            QRectF(0.1, 0.1, 0.2, 0.1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(c.shape.boundingBox(), c.box);
    }
}

TEST(DrawShape, TranslationMovesPointsButKeepsSizesAndTheOriginalStroke)
{
    const QPointF offset(0.1, -0.2);
    const auto stamp = DrawShape::numberStamp({ 0.5, 0.5 }, 7, 0.03).translated(offset);
    EXPECT_EQ(stamp.as<DrawShape::NumberStamp>()->center, QPointF(0.6, 0.3));
    EXPECT_EQ(stamp.as<DrawShape::NumberStamp>()->number, 7);
    EXPECT_EQ(stamp.as<DrawShape::NumberStamp>()->radius, 0.03);

    const auto text = DrawShape::text({ 0, 0 }, "hi", 0.02, QStringLiteral("DejaVuSans")).translated(offset);
    EXPECT_EQ(text.as<DrawShape::Text>()->origin, offset);
    EXPECT_EQ(text.as<DrawShape::Text>()->fontName, QStringLiteral("DejaVuSans"));

    const QList<QPointF> stroke { { 0, 0 }, { 0.2, 0.2 } };
    const auto recognized = DrawShape::recognized(DrawShape::line({ 0, 0 }, { 0.2, 0.2 }), stroke).translated(offset);
    const auto* payload = recognized.as<DrawShape::Recognized>();
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->shape->as<DrawShape::Line>()->to, QPointF(0.3, 0.0));
    EXPECT_EQ(payload->originalStroke, stroke);

    const auto brush = DrawShape::brush({ { 0, 0 }, { 1, 1 } }).translated(offset);
    EXPECT_EQ(brush.as<DrawShape::Brush>()->points, (QList<QPointF> { offset, QPointF(1.1, 0.8) }));
}

TEST(DrawShape, ScalingMapsEachAxisAndKeepsMinimumSizes)
{
    // Stretch: x doubles, y halves; sizes follow the smaller ratio.
    const QRectF from(0, 0, 1, 1);
    const QRectF to(1, 1, 2, 0.5);
    const auto stamp = DrawShape::numberStamp({ 0.5, 0.5 }, 1, 0.1).scaled(from, to);
    EXPECT_EQ(stamp.as<DrawShape::NumberStamp>()->center, QPointF(2, 1.25));
    EXPECT_DOUBLE_EQ(stamp.as<DrawShape::NumberStamp>()->radius, 0.05);

    // Tiny targets clamp radius and font size.
    const QRectF hundredth(0, 0, 0.01, 0.01);
    EXPECT_DOUBLE_EQ(
        DrawShape::numberStamp({ 0, 0 }, 1, 0.01).scaled(from, hundredth).as<DrawShape::NumberStamp>()->radius, 0.0005);
    EXPECT_DOUBLE_EQ(
        DrawShape::text({ 0, 0 }, "a", 0.02, std::nullopt).scaled(from, hundredth).as<DrawShape::Text>()->fontSize,
        0.001);

    // A source box of zero width divides by 1 on that axis.
    const auto line = DrawShape::line({ 0.5, 0 }, { 0.5, 1 }).scaled(QRectF(0.5, 0, 0, 1), QRectF(0, 0, 2, 2));
    EXPECT_EQ(line.as<DrawShape::Line>()->from, QPointF(0, 0));
    EXPECT_EQ(line.as<DrawShape::Line>()->to, QPointF(0, 2));

    // A target of negative width mirrors inside it; sizes scale by the absolute ratio.
    const auto mirrored = DrawShape::numberStamp({ 0.25, 0.5 }, 1, 0.1).scaled(from, QRectF(1, 0, -1, 1));
    EXPECT_EQ(mirrored.as<DrawShape::NumberStamp>()->center, QPointF(0.75, 0.5));
    EXPECT_DOUBLE_EQ(mirrored.as<DrawShape::NumberStamp>()->radius, 0.1);

    // The original stroke of a recognized shape stays where it was.
    const QList<QPointF> stroke { { 0.1, 0.1 }, { 0.9, 0.9 } };
    const auto recognized = DrawShape::recognized(DrawShape::rect({ 0, 0 }, { 1, 1 }), stroke).scaled(from, to);
    EXPECT_EQ(recognized.as<DrawShape::Recognized>()->originalStroke, stroke);
    expectRect(recognized.boundingBox(), to);
}

TEST(DrawnItem, FadesLinearlyOverTheLastFractionOfItsLifetime)
{
    TestItem recipe { DrawShape::brush({}) };
    recipe.opacity = 0.8;
    recipe.createdAt = 100;
    recipe.lifetime = 3;
    const DrawnItem item = recipe.make();
    struct Case {
        double age;
        double alpha;
        bool expired;
    } cases[] = {
        { -1, 0.8, false }, // clock earlier than creation
        { 0, 0.8, false }, //
        { 2.5, 0.8, false }, // before the fade
        { 2.6, 0.8, false }, // the fade starts
        { 2.8, 0.4, false }, // halfway through it
        { 2.999, 0.002, false }, //
        { 3, 0, true }, // exactly at the end
        { 10, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        EXPECT_NEAR(item.currentAlpha(100 + c.age), c.alpha, 1e-9);
        EXPECT_EQ(item.isExpired(100 + c.age), c.expired);
    }

    // A lifetime shorter than the fade starts partly faded.
    recipe.lifetime = 0.2;
    EXPECT_NEAR(recipe.make().currentAlpha(100.1), 0.8 * 0.25, 1e-9);

    // Without a lifetime an item never fades.
    recipe.lifetime.reset();
    EXPECT_DOUBLE_EQ(recipe.make().currentAlpha(1e9), 0.8);
    EXPECT_FALSE(recipe.make().isExpired(1e9));
}

TEST(DrawnItem, ClampsOpacityAndRefreshesIntoANewItem)
{
    TestItem recipe { DrawShape::line({ 0, 0 }, { 1, 1 }) };
    recipe.opacity = 1.7;
    EXPECT_EQ(recipe.make().opacity(), 1);
    recipe.opacity = -0.2;
    EXPECT_EQ(recipe.make().opacity(), 0);

    recipe.opacity = 0.5;
    recipe.fillColor = QColor(Qt::red);
    recipe.lifetime = 5;
    const DrawnItem item = recipe.make();
    const DrawnItem redone = item.withRefreshedCreatedAt(42);
    EXPECT_NE(redone.id(), item.id());
    EXPECT_EQ(redone.createdAt(), 42);
    EXPECT_EQ(redone.lifetime(), item.lifetime());
    EXPECT_EQ(redone.opacity(), 0.5);
    EXPECT_EQ(redone.effectiveFillColor(), QColor(Qt::red));
    recipe.fillColor.reset();
    EXPECT_EQ(recipe.make().effectiveFillColor(), recipe.color);
}

TEST(DrawStyles, RawValuesNamesAndOrder)
{
    LanguageScope language;
    language.setPreferred({ "en" });
    EXPECT_EQ(allCases<DrawLineStyle>(),
        (QList<DrawLineStyle> { DrawLineStyle::solid, DrawLineStyle::dashed, DrawLineStyle::dotted }));
    EXPECT_EQ(allCases<DrawFillStyle>(),
        (QList<DrawFillStyle> { DrawFillStyle::hachure, DrawFillStyle::crossHatch, DrawFillStyle::solid }));
    for (DrawLineStyle style : allCases<DrawLineStyle>())
        EXPECT_EQ(fromRawValue<DrawLineStyle>(rawValue(style)), style);
    for (DrawFillStyle style : allCases<DrawFillStyle>())
        EXPECT_EQ(fromRawValue<DrawFillStyle>(rawValue(style)), style);
    EXPECT_EQ(fromRawValue<DrawLineStyle>("Dashed"), std::nullopt);
    EXPECT_EQ(fromRawValue<DrawFillStyle>("crossHatch"), DrawFillStyle::crossHatch);
    EXPECT_EQ(displayName(DrawFillStyle::crossHatch), "Cross-hatch");
    EXPECT_EQ(displayName(DrawLineStyle::dotted), "Dotted");
    language.setPreferred({ "ko" });
    EXPECT_EQ(displayName(DrawFillStyle::hachure), QStringLiteral("사선"));

    EXPECT_EQ(DrawFillStyleShortcut::toggleShortcutKeyCode, 3);
    EXPECT_EQ(DrawAutoFadeShortcut::toggleShortcutKeyTokens, (QStringList { "Ctrl", "F" }));
    EXPECT_EQ(DrawingStylePresets::lineWidths, (QList<qreal> { 2, 4, 7 }));
    EXPECT_EQ(DrawingStylePresets::fontSizes, (QList<qreal> { 14, 24, 40 }));
}
