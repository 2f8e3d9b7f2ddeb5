#include <QuorlinLectureKit/Sessions/SerializedDrawing.h>

#include <gtest/gtest.h>

namespace {

DrawnItem item(DrawShape shape, qreal opacity = 1.0, bool cornerRound = true)
{
    return DrawnItem(QUuid::createUuid(), std::move(shape), QColor(255, 0, 0), std::nullopt, 3.0, false,
        DrawFillStyle::solid, DrawLineStyle::solid, cornerRound, opacity, 12.0, 5.0);
}

TEST(SerializedDrawing, OpacityIsStoredOnlyBelowFullAndReadBackWithinRange)
{
    const QList<std::pair<qreal, std::optional<double>>> writes { { 0.9995, std::nullopt }, { 0.999, std::nullopt },
        { 0.998, 0.998 }, { 0.5, 0.5 }, { 1.0, std::nullopt } };
    for (const auto& [opacity, stored] : writes) {
        const auto out = SerializedDrawnItem::fromItem(item(DrawShape::line({ 0, 0 }, { 1, 1 }), opacity));
        ASSERT_TRUE(out);
        ASSERT_EQ(out->opacity.has_value(), stored.has_value()) << opacity;
        if (stored) {
            EXPECT_NEAR(*out->opacity, *stored, 1e-12) << opacity;
        }
    }
    const QList<std::pair<std::optional<double>, double>> reads { { 1.7, 1.0 }, { -0.2, 0.0 }, { std::nullopt, 1.0 },
        { 0.25, 0.25 } };
    for (const auto& [stored, expected] : reads) {
        SerializedDrawnItem in;
        in.opacity = stored;
        EXPECT_DOUBLE_EQ(in.drawnItem().opacity(), expected);
    }
}

TEST(SerializedDrawing, OnlySquareCornersAndNonSolidStylesAreWritten)
{
    const auto rounded = SerializedDrawnItem::fromItem(item(DrawShape::rect({ 0, 0 }, { 1, 1 })));
    const auto square = SerializedDrawnItem::fromItem(item(DrawShape::rect({ 0, 0 }, { 1, 1 }), 1.0, false));
    EXPECT_FALSE(rounded->cornerRound);
    EXPECT_FALSE(rounded->fillStyle);
    EXPECT_FALSE(rounded->lineStyle);
    EXPECT_EQ(square->cornerRound, false);
    EXPECT_TRUE(rounded->drawnItem().cornerRound());
    EXPECT_FALSE(square->drawnItem().cornerRound());

    const DrawnItem styled(QUuid::createUuid(), DrawShape::ellipse({ 0, 0 }, { 1, 1 }), Qt::blue, QColor(Qt::green),
        2.0, true, DrawFillStyle::hachure, DrawLineStyle::dashed, true, 1.0, 0.0, std::nullopt);
    const auto out = SerializedDrawnItem::fromItem(styled);
    EXPECT_EQ(out->fillStyle, DrawFillStyle::hachure);
    EXPECT_EQ(out->lineStyle, DrawLineStyle::dashed);
    EXPECT_EQ(out->fillColor, SerializedColor(0, 1, 0, 1));
    EXPECT_EQ(out->drawnItem().fillColor(), QColor(Qt::green));
}

TEST(SerializedDrawing, RecognizedShapesAreStoredAsThePlainShape)
{
    const DrawShape rect = DrawShape::rect({ 0.1, 0.2 }, { 0.3, 0.4 });
    const auto out = SerializedDrawnItem::fromItem(item(DrawShape::recognized(rect, { { 0.1, 0.2 }, { 0.3, 0.41 } })));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->shape.kind, SerializedShape::Kind::rect);
    EXPECT_EQ(out->shape.from, (SerializedPoint { 0.1, 0.2 }));
    EXPECT_EQ(out->shape.to, (SerializedPoint { 0.3, 0.4 }));
    EXPECT_EQ(out->drawnItem().shape().kind(), DrawShape::Kind::rect);
}

TEST(SerializedDrawing, TextKeepsItsFontOnTheItem)
{
    for (const std::optional<QString>& font :
        { std::optional<QString>(QStringLiteral("Nanum Gothic")), std::optional<QString>() }) {
        const auto out = SerializedDrawnItem::fromItem(item(DrawShape::text({ 0.5, 0.5 }, "Hi", 0.04, font)));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->fontName, font);
        const DrawnItem back = out->drawnItem();
        const auto* text = back.shape().as<DrawShape::Text>();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->fontName, font);
        EXPECT_EQ(text->content, "Hi");
        EXPECT_EQ(text->fontSize, 0.04);
    }
    // Another shape never carries a font.
    EXPECT_FALSE(SerializedDrawnItem::fromItem(item(DrawShape::line({ 0, 0 }, { 1, 1 })))->fontName);
}

TEST(SerializedDrawing, ReadingMakesFreshPermanentItems)
{
    const auto stored = SerializedDrawnItem::fromItem(item(DrawShape::brush({})));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->shape.points.isEmpty());
    const DrawnItem first = stored->drawnItem();
    const DrawnItem second = stored->drawnItem();
    EXPECT_NE(first.id(), second.id());
    EXPECT_EQ(first.createdAt(), 0.0);
    EXPECT_FALSE(first.lifetime());
    EXPECT_TRUE(first.shape().as<DrawShape::Brush>()->points.isEmpty());
    // Round trip of every case through the stored form.
    const QList<DrawShape> shapes { DrawShape::brush({ { 0.1, 0.2 }, { 0.3, 0.4 } }),
        DrawShape::highlighter({ { 0.1, 0.2 } }), DrawShape::line({ 0, 0 }, { 1, 1 }),
        DrawShape::arrow({ 0, 1 }, { 1, 0 }), DrawShape::rect({ 0, 0 }, { 1, 1 }),
        DrawShape::ellipse({ 0, 0 }, { 1, 1 }), DrawShape::polygon({ { 0, 0 }, { 1, 0 }, { 1, 1 } }),
        DrawShape::diamond({ 0, 0 }, { 1, 1 }), DrawShape::numberStamp({ 0.5, 0.5 }, 3, 0.02),
        DrawShape::spotlightBox({ 0.2, 0.2 }, { 0.4, 0.4 }) };
    for (const DrawShape& shape : shapes) {
        const auto out = SerializedDrawnItem::fromItem(item(shape));
        ASSERT_TRUE(out);
        EXPECT_EQ(SerializedDrawnItem::fromItem(out->drawnItem()), out) << int(shape.kind());
        EXPECT_EQ(out->drawnItem().shape().kind(), shape.kind());
    }
}

} // namespace
