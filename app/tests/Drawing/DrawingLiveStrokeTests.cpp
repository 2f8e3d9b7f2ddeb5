// A freehand stroke drawn live, kept between paints and painted only where each move changes it,
// looks like the same stroke drawn whole.
#include "Drawing/DrawingLiveStroke.h"

#include <QuorlinCore/Drawing/SlideComposer.h>

#include <gtest/gtest.h>

#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

constexpr QSize canvasSize(400, 300);

// A circle gone round three times and a bit, drifting to the right, in slide space (y up): every
// part of it is crossed by other passes, the way a teacher circles something again and again.
QList<QPointF> loops()
{
    QList<QPointF> points;
    for (int i = 0; i <= 130; ++i) {
        const double angle = 2 * std::numbers::pi * i / 40;
        points.append(QPointF(0.4 + 0.0006 * i + 0.22 * std::cos(angle), 0.5 + 0.3 * std::sin(angle)));
    }
    // Then a zigzag of sharp turns.
    for (int i = 0; i < 12; ++i)
        points.append(QPointF(0.2 + 0.05 * i, i % 2 ? 0.15 : 0.3));
    return points;
}

DrawnItem strokeOf(DrawShape::Kind kind, QColor color, qreal width, qreal opacity, QList<QPointF> points)
{
    DrawShape shape = kind == DrawShape::Kind::highlighter ? DrawShape::highlighter(std::move(points))
                                                           : DrawShape::brush(std::move(points));
    return DrawnItem(QUuid::createUuid(), std::move(shape), color, std::nullopt, width, false, DrawFillStyle::solid,
        DrawLineStyle::solid, true, opacity, 0, std::nullopt);
}

QImage backdrop(qreal ratio)
{
    QImage image(canvasSize * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(20, 120, 60));
    QPainter(&image).fillRect(QRectF(100, 0, 120, 300), QColor(230, 230, 210));
    return image;
}

// The largest difference of one channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max(
                { largest, std::abs(qRed(left[x]) - qRed(right[x])), std::abs(qGreen(left[x]) - qGreen(right[x])),
                    std::abs(qBlue(left[x]) - qBlue(right[x])), std::abs(qAlpha(left[x]) - qAlpha(right[x])) });
        }
    }
    return largest;
}

} // namespace

TEST(DrawingLiveStroke, AStrokeGrownMoveByMoveLooksLikeTheStrokeDrawnWhole)
{
    struct Case {
        const char* name;
        DrawShape::Kind kind;
        QColor color;
        qreal width;
        qreal opacity;
        qreal ratio;
    };
    const Case cases[] = {
        { "pen", DrawShape::Kind::brush, QColor(255, 0, 0), 0.02, 1, 1 },
        { "translucent pen", DrawShape::Kind::brush, QColor(0, 90, 255, 140), 0.04, 0.6, 1 },
        { "thin pen at twice the pixels", DrawShape::Kind::brush, QColor(0, 0, 0), 0.004, 1, 2 },
        { "pen at one and a half", DrawShape::Kind::brush, QColor(120, 0, 120), 0.015, 1, 1.5 },
        { "highlighter", DrawShape::Kind::highlighter, QColor(255, 230, 0), 0.01, 1, 1 },
    };
    const SlideComposer::Mapping mapping(QRectF(QPointF(0, 0), QSizeF(canvasSize)));
    const QList<QPointF> points = loops();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawnItem whole = strokeOf(c.kind, c.color, c.width, c.opacity, points);
        const qreal reach = SlideComposer::freehandInk(whole, mapping, 0)->width / 2 + 2;

        DrawingLiveStroke stroke;
        stroke.setCanvas(canvasSize * c.ratio, c.ratio);
        const QImage below = backdrop(c.ratio);
        QImage live = below;
        for (qsizetype count = 2; count <= points.size(); ++count) {
            DrawnItem grown = whole;
            grown.setShape(c.kind == DrawShape::Kind::highlighter ? DrawShape::highlighter(points.first(count))
                                                                  : DrawShape::brush(points.first(count)));
            // What the move changed, as the canvas works it out: its last three points.
            QPolygonF tail;
            for (qsizetype i = std::max<qsizetype>(0, count - 3); i < count; ++i)
                tail.append(mapping.toLocal(points.at(i)));
            const QRectF changed = tail.boundingRect().adjusted(-reach, -reach, reach, reach);
            QPainter painter(&live);
            painter.setClipRect(changed);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPointF(0, 0), below);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            ASSERT_TRUE(stroke.paint(painter, grown, mapping, 0));
        }

        QImage expected = below;
        {
            QPainter painter(&expected);
            SlideComposer::drawItem(whole, painter, mapping, 0);
        }
        // Rounding apart, the same: a seam where two passes lie side by side, a doubled or missing
        // pass, a cap on the wrong side or a shifted pixel differs by far more.
        EXPECT_LE(largestDifference(live, expected), 16);

        // Painted again whole from what it keeps: the same pixels as painted move by move.
        QImage again = below;
        {
            QPainter painter(&again);
            ASSERT_TRUE(stroke.paint(painter, whole, mapping, 0));
        }
        EXPECT_EQ(again, live);
    }
}
