#include "Sessions/SerializedDrawing.h"

#include <QUuid>

#include <limits>

#include <algorithm>

namespace {

SerializedPoint point(QPointF p)
{
    return { p.x(), p.y() };
}
QPointF qPoint(SerializedPoint p)
{
    return { p.x, p.y };
}

QList<SerializedPoint> points(const QList<QPointF>& list)
{
    QList<SerializedPoint> out(list.size());
    SerializedPoint* target = out.data();
    for (const QPointF& p : list)
        *target++ = point(p);
    return out;
}

QList<QPointF> qPoints(const QList<SerializedPoint>& list)
{
    QList<QPointF> out;
    out.reserve(list.size());
    for (const SerializedPoint& p : list)
        out.append(qPoint(p));
    return out;
}

SerializedShape twoPoint(SerializedShape::Kind kind, QPointF from, QPointF to)
{
    SerializedShape shape;
    shape.kind = kind;
    shape.from = point(from);
    shape.to = point(to);
    return shape;
}

SerializedShape pointList(SerializedShape::Kind kind, const QList<QPointF>& list)
{
    SerializedShape shape;
    shape.kind = kind;
    shape.points = points(list);
    return shape;
}

double limited(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

SerializedColor::SerializedColor(const QColor& color)
{
    const QColor rgb = color.spec() == QColor::Rgb || color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    r = rgb.redF();
    g = rgb.greenF();
    b = rgb.blueF();
    a = rgb.alphaF();
}

QColor SerializedColor::qColor() const
{
    // NaN would pass the clamp; the coder never reads one, but a hand-made value might hold it.
    auto component = [](double value) { return value == value ? float(limited(value)) : 0.0f; };
    return QColor::fromRgbF(component(r), component(g), component(b), component(a));
}

std::optional<SerializedShape> SerializedShape::fromDrawShape(const DrawShape& shape)
{
    using K = SerializedShape::Kind;
    switch (shape.kind()) {
    case DrawShape::Kind::brush:
        return pointList(K::brush, shape.as<DrawShape::Brush>()->points);
    case DrawShape::Kind::highlighter:
        return pointList(K::highlighter, shape.as<DrawShape::Highlighter>()->points);
    case DrawShape::Kind::polygon:
        return pointList(K::polygon, shape.as<DrawShape::Polygon>()->points);
    case DrawShape::Kind::line:
        return twoPoint(K::line, shape.as<DrawShape::Line>()->from, shape.as<DrawShape::Line>()->to);
    case DrawShape::Kind::arrow:
        return twoPoint(K::arrow, shape.as<DrawShape::Arrow>()->from, shape.as<DrawShape::Arrow>()->to);
    case DrawShape::Kind::rect:
        return twoPoint(K::rect, shape.as<DrawShape::Rect>()->from, shape.as<DrawShape::Rect>()->to);
    case DrawShape::Kind::ellipse:
        return twoPoint(K::ellipse, shape.as<DrawShape::Ellipse>()->from, shape.as<DrawShape::Ellipse>()->to);
    case DrawShape::Kind::diamond:
        return twoPoint(K::diamond, shape.as<DrawShape::Diamond>()->from, shape.as<DrawShape::Diamond>()->to);
    case DrawShape::Kind::spotlightBox:
        return twoPoint(
            K::spotlightBox, shape.as<DrawShape::SpotlightBox>()->from, shape.as<DrawShape::SpotlightBox>()->to);
    case DrawShape::Kind::numberStamp: {
        const auto* stamp = shape.as<DrawShape::NumberStamp>();
        SerializedShape out;
        out.kind = K::numberStamp;
        out.from = point(stamp->center);
        out.number = stamp->number;
        out.size = stamp->radius;
        return out;
    }
    case DrawShape::Kind::text: {
        const auto* text = shape.as<DrawShape::Text>();
        SerializedShape out;
        out.kind = K::text;
        out.from = point(text->origin);
        out.content = text->content;
        out.size = text->fontSize;
        return out;
    }
    case DrawShape::Kind::recognized: {
        const auto* recognized = shape.as<DrawShape::Recognized>();
        if (!recognized->shape)
            return std::nullopt;
        return fromDrawShape(*recognized->shape);
    }
    }
    return std::nullopt;
}

DrawShape SerializedShape::drawShape(const std::optional<QString>& fontName) const
{
    switch (kind) {
    case Kind::brush:
        return DrawShape::brush(qPoints(points));
    case Kind::highlighter:
        return DrawShape::highlighter(qPoints(points));
    case Kind::polygon:
        return DrawShape::polygon(qPoints(points));
    case Kind::line:
        return DrawShape::line(qPoint(from), qPoint(to));
    case Kind::arrow:
        return DrawShape::arrow(qPoint(from), qPoint(to));
    case Kind::rect:
        return DrawShape::rect(qPoint(from), qPoint(to));
    case Kind::ellipse:
        return DrawShape::ellipse(qPoint(from), qPoint(to));
    case Kind::diamond:
        return DrawShape::diamond(qPoint(from), qPoint(to));
    case Kind::spotlightBox:
        return DrawShape::spotlightBox(qPoint(from), qPoint(to));
    case Kind::numberStamp: {
        // The live stamp holds an int; numbers beyond it are pinned to its range.
        const qint64 pinned
            = std::clamp<qint64>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return DrawShape::numberStamp(qPoint(from), int(pinned), size);
    }
    case Kind::text:
        return DrawShape::text(qPoint(from), content, size, fontName);
    }
    return DrawShape::brush({});
}

QString SerializedShape::caseName(Kind kind)
{
    switch (kind) {
    case Kind::brush:
        return QStringLiteral("brush");
    case Kind::highlighter:
        return QStringLiteral("highlighter");
    case Kind::line:
        return QStringLiteral("line");
    case Kind::arrow:
        return QStringLiteral("arrow");
    case Kind::rect:
        return QStringLiteral("rect");
    case Kind::ellipse:
        return QStringLiteral("ellipse");
    case Kind::polygon:
        return QStringLiteral("polygon");
    case Kind::diamond:
        return QStringLiteral("diamond");
    case Kind::numberStamp:
        return QStringLiteral("numberStamp");
    case Kind::text:
        return QStringLiteral("text");
    case Kind::spotlightBox:
        return QStringLiteral("spotlightBox");
    }
    return {};
}

std::optional<SerializedShape::Kind> SerializedShape::kindNamed(const QString& name)
{
    for (int k = 0; k <= int(Kind::spotlightBox); ++k) {
        if (caseName(Kind(k)) == name)
            return Kind(k);
    }
    return std::nullopt;
}

std::optional<SerializedDrawnItem> SerializedDrawnItem::fromItem(const DrawnItem& item)
{
    std::optional<SerializedShape> shape = SerializedShape::fromDrawShape(item.shape());
    if (!shape)
        return std::nullopt;
    SerializedDrawnItem out;
    out.shape = std::move(*shape);
    out.color = SerializedColor(item.color());
    if (item.fillColor())
        out.fillColor = SerializedColor(*item.fillColor());
    out.lineWidth = item.lineWidth();
    out.filled = item.filled();
    if (item.fillStyle() != DrawFillStyle::solid)
        out.fillStyle = item.fillStyle();
    if (item.lineStyle() != DrawLineStyle::solid)
        out.lineStyle = item.lineStyle();
    if (!item.cornerRound())
        out.cornerRound = false;
    if (!(item.opacity() >= 0.999))
        out.opacity = item.opacity();
    if (const auto* text = item.shape().as<DrawShape::Text>())
        out.fontName = text->fontName;
    return out;
}

DrawnItem SerializedDrawnItem::drawnItem() const
{
    return drawnItem(QUuid::createUuid());
}

DrawnItem SerializedDrawnItem::drawnItem(const QUuid& id) const
{
    const double alpha = opacity ? *opacity : 1.0;
    return DrawnItem(id, shape.drawShape(fontName), color.qColor(),
        fillColor ? std::optional<QColor>(fillColor->qColor()) : std::nullopt, lineWidth, filled,
        fillStyle.value_or(DrawFillStyle::solid), lineStyle.value_or(DrawLineStyle::solid), cornerRound.value_or(true),
        alpha == alpha ? limited(alpha) : 1.0, 0.0, std::nullopt);
}
