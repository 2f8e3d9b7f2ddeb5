#include <QuorlinCore/Drawing/ShapeRecognition.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A stroke along the polyline, `perSegment` evenly spaced points per segment, ending on the last
// corner.
QList<QPointF> strokeAlong(const QList<QPointF>& corners, int perSegment = 20)
{
    QList<QPointF> points;
    for (qsizetype i = 0; i + 1 < corners.size(); ++i) {
        for (int s = 0; s < perSegment; ++s) {
            const qreal t = qreal(s) / perSegment;
            points.append(corners.at(i) + t * (corners.at(i + 1) - corners.at(i)));
        }
    }
    points.append(corners.last());
    return points;
}

QList<QPointF> closedStroke(QList<QPointF> corners)
{
    corners.append(corners.first());
    return strokeAlong(corners);
}

QList<QPointF> ellipseStroke(QPointF center, qreal rx, qreal ry, int count = 64)
{
    QList<QPointF> points;
    for (int i = 0; i <= count; ++i) {
        const qreal a = 2 * std::numbers::pi * i / count;
        points.append(center + QPointF(rx * std::cos(a), ry * std::sin(a)));
    }
    return points;
}

QList<QPointF> horizontalStroke(int count, qreal spacing)
{
    QList<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.append(QPointF(i * spacing, 0));
    return points;
}

} // namespace

TEST(ShapeRecognition, RecognitionTable)
{
    using K = DrawShape::Kind;
    QList<QPointF> spikeJustInside = horizontalStroke(200, 1);
    spikeJustInside[100].setY(7.9);
    QList<QPointF> spikeAtTolerance = horizontalStroke(200, 1);
    spikeAtTolerance[100].setY(8);

    // A diagonal from (0, 0) to (200, 200) with one point pushed off the chord (tolerance 24).
    const auto diagonalWithOffset = [](qreal offset) {
        QList<QPointF> points = strokeAlong({ { 0, 0 }, { 200, 200 } }, 100);
        points[50] += offset * QPointF(-1, 1) / std::sqrt(2.0);
        return points;
    };

    struct Case {
        const char* name;
        QList<QPointF> points;
        std::optional<K> kind;
    } cases[] = {
        { "nine points", ellipseStroke({ 100, 100 }, 100, 100, 8), std::nullopt },
        { "box under 24", closedStroke({ { 0, 0 }, { 23, 0 }, { 23, 23 }, { 0, 23 } }), std::nullopt },
        { "short straight stroke", horizontalStroke(12, 2.5), K::line },
        { "spike 7.9 off", spikeJustInside, K::line },
        { "spike 8 off", spikeAtTolerance, std::nullopt },
        { "diagonal 23.9 off", diagonalWithOffset(23.9), K::line },
        { "diagonal 24.1 off", diagonalWithOffset(24.1), std::nullopt },
        { "open arc", strokeAlong({ { 0, 0 }, { 100, 100 }, { 200, 0 } }), std::nullopt },
        { "thin closed loop", closedStroke({ { 0, 0 }, { 200, 0 }, { 200, 11 }, { 0, 11 } }), std::nullopt },
        { "triangle", closedStroke({ { 0, 0 }, { 200, 0 }, { 100, 170 } }), K::polygon },
        { "rectangle", closedStroke({ { 10, 20 }, { 210, 20 }, { 210, 140 }, { 10, 140 } }), K::rect },
        { "diamond", closedStroke({ { 100, 0 }, { 200, 80 }, { 100, 160 }, { 0, 80 } }), K::diamond },
        { "circle", ellipseStroke({ 100, 100 }, 100, 100), K::ellipse },
        { "wide ellipse", ellipseStroke({ 0, 0 }, 150, 60), K::ellipse },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shape = ShapeRecognition::recognize(c.points);
        ASSERT_EQ(shape.has_value(), c.kind.has_value());
        if (shape) {
            EXPECT_EQ(static_cast<int>(shape->kind()), static_cast<int>(*c.kind));
        }
    }
}

TEST(ShapeRecognition, ShapesSpanTheStrokeOrFollowItsVertices)
{
    const QList<QPointF> line = horizontalStroke(12, 2.5);
    const auto recognizedLine = ShapeRecognition::recognize(line);
    ASSERT_TRUE(recognizedLine);
    EXPECT_EQ(recognizedLine->as<DrawShape::Line>()->from, line.first());
    EXPECT_EQ(recognizedLine->as<DrawShape::Line>()->to, line.last());

    // Four corners near the box: a rectangle over the stroke's own box (wobbles included).
    QList<QPointF> rough = closedStroke({ { 10, 20 }, { 210, 20 }, { 210, 140 }, { 10, 140 } });
    rough[10] += QPointF(0, -3);
    const auto rect = ShapeRecognition::recognize(rough);
    ASSERT_TRUE(rect && rect->as<DrawShape::Rect>());
    EXPECT_EQ(rect->boundingBox(), ShapeRecognition::boundingBox(rough));
    EXPECT_EQ(rect->boundingBox(), QRectF(10, 17, 200, 123));

    const auto triangle = ShapeRecognition::recognize(closedStroke({ { 0, 0 }, { 200, 0 }, { 100, 170 } }));
    ASSERT_TRUE(triangle && triangle->as<DrawShape::Polygon>());
    EXPECT_EQ(triangle->as<DrawShape::Polygon>()->points, (QList<QPointF> { { 0, 0 }, { 200, 0 }, { 100, 170 } }));
}

TEST(ShapeRecognition, SupportingSteps)
{
    // Simplification keeps corners and drops points on straight runs.
    const QList<QPointF> lShape = strokeAlong({ { 0, 0 }, { 100, 0 }, { 100, 100 } });
    EXPECT_EQ(ShapeRecognition::rdp(lShape, 1), (QList<QPointF> { { 0, 0 }, { 100, 0 }, { 100, 100 } }));
    EXPECT_EQ(ShapeRecognition::rdp({ { 0, 0 }, { 5, 5 } }, 1).size(), 2);

    EXPECT_EQ(ShapeRecognition::deduplicateNearbyPoints({ { 0, 0 }, { 1, 0 }, { 10, 0 }, { 10, 10 }, { 1, 1 } }, 5),
        (QList<QPointF> { { 0, 0 }, { 10, 0 }, { 10, 10 } }));

    // A vertex in the middle of a straight edge goes; corners stay.
    const QList<QPointF> square { { 0, 0 }, { 50, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } };
    EXPECT_EQ(ShapeRecognition::removeNearlyCollinearPoints(square, 5, 2.95),
        (QList<QPointF> { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }));
    EXPECT_EQ(ShapeRecognition::countSharpCorners(square, 2.85), 4);
    EXPECT_EQ(ShapeRecognition::countSharpCorners({ { 0, 0 }, { 1, 1 } }, 2.85), 0);

    EXPECT_DOUBLE_EQ(ShapeRecognition::pathLength(lShape), 200);
    EXPECT_EQ(ShapeRecognition::pathLength({ { 3, 3 } }), 0);
    EXPECT_NEAR(ShapeRecognition::ellipseFitScore(ellipseStroke({ 0, 0 }, 50, 20), QRectF(-50, -20, 100, 40)), 0, 1e-9);
    EXPECT_EQ(ShapeRecognition::ellipseFitScore({ { 0, 0 } }, QRectF(0, 0, 2, 100)), std::numeric_limits<qreal>::max());
    EXPECT_DOUBLE_EQ(ShapeRecognition::averageDistanceToPolygon({ { 50, 10 }, { 50, 50 } }, square), 30);

    const QRectF box(0, 0, 100, 100);
    const QList<QPointF> diamond { { 50, 0 }, { 100, 50 }, { 50, 100 }, { 0, 50 } };
    EXPECT_EQ(ShapeRecognition::countPointsNearBoxCorners(diamond, box, 10), 0);
    EXPECT_EQ(ShapeRecognition::countPointsNearBoxEdgeMidpoints(diamond, box, 10), 4);
    EXPECT_EQ(ShapeRecognition::countPointsNearBoxCorners({ { 2, 2 }, { 99, 99 } }, box, 5), 2);
}
