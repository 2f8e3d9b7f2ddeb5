#include "Drawing/DrawShape.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

static_assert(std::variant_size_v<DrawShape::Value> == static_cast<size_t>(DrawShape::Kind::spotlightBox) + 1);
static_assert(
    std::is_same_v<std::variant_alternative_t<static_cast<size_t>(DrawShape::Kind::recognized), DrawShape::Value>,
        DrawShape::Recognized>);

namespace {

template <typename T>
concept PointListCase = requires(T shape)
{
    shape.points;
};
template <typename T>
concept TwoPointCase = requires(T shape)
{
    shape.from;
    shape.to;
};

QRectF boxOfTwoPoints(QPointF a, QPointF b)
{
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
}

// Number of user-perceived characters (grapheme clusters).
int characterCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

DrawShape::DrawShape(Value value)
    : value_(std::move(value))
{
}

QRectF DrawShape::boxOfPoints(const QList<QPointF>& points)
{
    if (points.isEmpty())
        return QRectF(0, 0, 0, 0);
    qreal minX = points.first().x(), maxX = minX;
    qreal minY = points.first().y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

DrawShape DrawShape::recognized(const DrawShape& shape, QList<QPointF> originalStroke)
{
    return Recognized { std::make_shared<const DrawShape>(shape), std::move(originalStroke) };
}

QRectF DrawShape::boundingBox() const
{
    return std::visit(
        [](const auto& shape) -> QRectF {
            using T = std::decay_t<decltype(shape)>;
            if constexpr (PointListCase<T>) {
                return boxOfPoints(shape.points);
            } else if constexpr (TwoPointCase<T>) {
                return boxOfTwoPoints(shape.from, shape.to);
            } else if constexpr (std::is_same_v<T, NumberStamp>) {
                return QRectF(shape.center.x() - shape.radius, shape.center.y() - shape.radius, 2 * shape.radius,
                    2 * shape.radius);
            } else if constexpr (std::is_same_v<T, Text>) {
                const qreal width = shape.fontSize * 0.55 * std::max(1, characterCount(shape.content));
                const qreal height = shape.fontSize * 1.4;
                return QRectF(shape.origin.x(), shape.origin.y(), std::max(width, minimumTextBoxSide),
                    std::max(height, minimumTextBoxSide));
            } else {
                static_assert(std::is_same_v<T, Recognized>);
                return shape.shape->boundingBox();
            }
        },
        value_);
}

DrawShape DrawShape::translated(QPointF offset) const
{
    return std::visit(
        [&](auto shape) -> DrawShape {
            using T = std::decay_t<decltype(shape)>;
            if constexpr (PointListCase<T>) {
                for (QPointF& p : shape.points)
                    p += offset;
            } else if constexpr (TwoPointCase<T>) {
                shape.from += offset;
                shape.to += offset;
            } else if constexpr (std::is_same_v<T, NumberStamp>) {
                shape.center += offset;
            } else if constexpr (std::is_same_v<T, Text>) {
                shape.origin += offset;
            } else {
                static_assert(std::is_same_v<T, Recognized>);
                shape.shape = std::make_shared<const DrawShape>(shape.shape->translated(offset));
            }
            return shape;
        },
        value_);
}

DrawShape DrawShape::scaled(const QRectF& from, const QRectF& to) const
{
    // The source box is read normalized; the target keeps its sign, so a target of negative width
    // or height mirrors the shape inside it.
    const qreal fw = from.width() == 0 ? 1 : std::abs(from.width());
    const qreal fh = from.height() == 0 ? 1 : std::abs(from.height());
    const qreal fromMinX = std::min(from.left(), from.right());
    const qreal fromMinY = std::min(from.top(), from.bottom());
    const auto map = [&](QPointF p) {
        return QPointF(to.x() + (p.x() - fromMinX) / fw * to.width(), to.y() + (p.y() - fromMinY) / fh * to.height());
    };
    const qreal sizeFactor = std::min(std::abs(to.width() / fw), std::abs(to.height() / fh));

    return std::visit(
        [&](auto shape) -> DrawShape {
            using T = std::decay_t<decltype(shape)>;
            if constexpr (PointListCase<T>) {
                for (QPointF& p : shape.points)
                    p = map(p);
            } else if constexpr (TwoPointCase<T>) {
                shape.from = map(shape.from);
                shape.to = map(shape.to);
            } else if constexpr (std::is_same_v<T, NumberStamp>) {
                shape.center = map(shape.center);
                shape.radius = std::max(shape.radius * sizeFactor, minimumScaledRadius);
            } else if constexpr (std::is_same_v<T, Text>) {
                shape.origin = map(shape.origin);
                shape.fontSize = std::max(shape.fontSize * sizeFactor, minimumScaledFontSize);
            } else {
                static_assert(std::is_same_v<T, Recognized>);
                shape.shape = std::make_shared<const DrawShape>(shape.shape->scaled(from, to));
            }
            return shape;
        },
        value_);
}
