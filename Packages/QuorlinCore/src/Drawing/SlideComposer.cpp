#include "Drawing/SlideComposer.h"

#include "Fonts/DrawFontOption.h"
#include "Time/MediaClock.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr qreal highlighterAlpha = 0.32;
constexpr qreal invisibleAlpha = 0.001;
constexpr qreal hatchMargin = 12;
// Core Graphics' default, so mitred corners look the same everywhere.
constexpr qreal miterLimit = 10;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QPen strokePen(const QColor& color, qreal width, bool round, const QList<qreal>& dashes)
{
    QPen pen(color, width, Qt::SolidLine, round ? Qt::RoundCap : Qt::FlatCap, round ? Qt::RoundJoin : Qt::MiterJoin);
    pen.setMiterLimit(miterLimit);
    if (!dashes.isEmpty()) {
        // QPen measures dashes in pen widths.
        QList<qreal> pattern;
        pattern.reserve(dashes.size());
        for (qreal length : dashes)
            pattern.append(length / width);
        pen.setDashPattern(pattern);
    }
    return pen;
}

// Fonts are sized in painter units: one point is one unit of the painter's coordinates.
QFont deviceFont(QFont font, qreal size, const QPainter& painter)
{
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    font.setPointSizeF(size * 72.0 / std::max(1, dpi));
    return font;
}

QRectF boxOf(QPointF a, QPointF b)
{
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
        QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

struct ItemStyle {
    QColor stroke;
    QColor fill;
    qreal w; // mapped line width
    qreal lw; // stroke width, at least 1
    QList<qreal> dashes;
};

void fillAndStroke(QPainter& painter, QPainterPath path, const DrawnItem& item, const ItemStyle& style)
{
    path.setFillRule(Qt::WindingFill);
    if (item.filled())
        SlideComposer::drawFill(painter, path, style.fill, item.fillStyle(), style.lw, style.dashes);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void drawDot(QPainter& painter, QPointF center, qreal diameter, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(center, diameter / 2, diameter / 2);
}

void drawFreehand(QPainter& painter, const SlideComposer::FreehandInk& ink)
{
    if (ink.points.isEmpty())
        return;
    painter.setCompositionMode(ink.mode);
    if (ink.points.size() == 1) {
        drawDot(painter, ink.points.first(), ink.width, ink.dotColor);
        return;
    }
    // Freehand ink is always round and solid, whatever the item's style says.
    painter.setPen(strokePen(ink.color, ink.width, true, {}));
    painter.setBrush(Qt::NoBrush);
    SlideComposer::strokeSmoothFreehandPath(painter, ink.points);
}

QList<QPointF> mapAll(const QList<QPointF>& points, const SlideComposer::Mapping& mapping)
{
    QList<QPointF> mapped;
    mapped.reserve(points.size());
    for (const QPointF& p : points)
        mapped.append(mapping.toLocal(p));
    return mapped;
}

} // namespace

std::optional<SlideComposer::FreehandInk> SlideComposer::freehandInk(
    const DrawnItem& item, const Mapping& mapping, double now)
{
    const DrawShape& shape = item.shape();
    const auto* brush = shape.as<DrawShape::Brush>();
    const auto* highlighter = shape.as<DrawShape::Highlighter>();
    if ((!brush && !highlighter) || item.isExpired(now))
        return std::nullopt;
    FreehandInk ink;
    ink.alpha = item.currentAlpha(now);
    if (ink.alpha <= invisibleAlpha)
        return std::nullopt;
    ink.points = mapAll(brush ? brush->points : highlighter->points, mapping);
    const qreal w = mapping.toWidth(item.lineWidth());
    if (brush) {
        ink.width = std::max<qreal>(1, w);
        ink.color = item.color();
        ink.dotColor = item.fillColor().value_or(ink.color);
        if (ink.points.size() == 1)
            ink.width = std::max<qreal>(4, w);
    } else {
        // A highlighter is a wide, faint pen that darkens what lies below rather than covering it.
        ink.width = std::max<qreal>(18, 4 * w);
        ink.color = withAlpha(item.color(), highlighterAlpha);
        ink.dotColor = item.fillColor().value_or(ink.color);
        ink.mode = QPainter::CompositionMode_Multiply;
    }
    return ink;
}

SlideComposer::Mapping::Mapping(const QRectF& rect)
    : rect_(rect)
    , scale_(std::max<qreal>(1, std::min(rect.width(), rect.height())))
{
}

QPointF SlideComposer::Mapping::toLocal(QPointF p) const
{
    // Stored y grows upward from the slide's bottom edge; the painter's grows downward.
    return QPointF(rect_.left() + p.x() * rect_.width(), rect_.top() + (1 - p.y()) * rect_.height());
}

void SlideComposer::drawDrawings(const QList<DrawnItem>& items, const QRectF& rect, QPainter& painter)
{
    if (items.isEmpty())
        return;
    const Mapping mapping(rect);
    const double now = MediaClock::now();
    for (const DrawnItem& item : items)
        drawItem(item, painter, mapping, now);
}

QList<qreal> SlideComposer::dashLengths(DrawLineStyle style, qreal lw)
{
    switch (style) {
    case DrawLineStyle::solid:
        return {};
    case DrawLineStyle::dashed:
        return { std::max<qreal>(3 * lw, 8), std::max<qreal>(2 * lw, 5) };
    case DrawLineStyle::dotted:
        return { std::max<qreal>(0.2 * lw, 1), std::max<qreal>(1.8 * lw, 4) };
    }
    return {};
}

void SlideComposer::drawItem(const DrawnItem& original, QPainter& painter, const Mapping& mapping, double now)
{
    if (original.isExpired(now))
        return;
    const qreal alpha = original.currentAlpha(now);
    if (alpha <= invisibleAlpha)
        return;

    // A recognized shape draws as its inner shape with the item's style.
    const DrawnItem* itemPointer = &original;
    std::optional<DrawnItem> unwrapped;
    while (const auto* recognized = itemPointer->shape().as<DrawShape::Recognized>()) {
        unwrapped = *itemPointer;
        unwrapped->setShape(*recognized->shape);
        itemPointer = &*unwrapped;
    }
    const DrawnItem& item = *itemPointer;
    const DrawShape& shape = item.shape();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setOpacity(alpha);

    ItemStyle style;
    style.stroke = item.color();
    style.fill = item.fillColor().value_or(style.stroke);
    style.w = mapping.toWidth(item.lineWidth());
    style.lw = std::max<qreal>(1, style.w);
    style.dashes = dashLengths(item.lineStyle(), style.lw);
    painter.setPen(strokePen(style.stroke, style.lw, item.cornerRound(), style.dashes));
    painter.setBrush(Qt::NoBrush);

    const auto twoPointBox
        = [&](const auto* twoPoint) { return boxOf(mapping.toLocal(twoPoint->from), mapping.toLocal(twoPoint->to)); };

    switch (shape.kind()) {
    case DrawShape::Kind::brush:
    case DrawShape::Kind::highlighter:
        if (const std::optional<FreehandInk> ink = freehandInk(item, mapping, now))
            drawFreehand(painter, *ink);
        break;
    case DrawShape::Kind::line: {
        const auto* line = shape.as<DrawShape::Line>();
        painter.drawLine(mapping.toLocal(line->from), mapping.toLocal(line->to));
        break;
    }
    case DrawShape::Kind::arrow: {
        const auto* arrow = shape.as<DrawShape::Arrow>();
        const QPointF from = mapping.toLocal(arrow->from);
        const QPointF to = mapping.toLocal(arrow->to);
        painter.drawLine(from, to);
        const qreal angle = std::atan2(to.y() - from.y(), to.x() - from.x());
        const qreal headLength = std::max<qreal>(10, 3 * style.w);
        constexpr qreal spread = std::numbers::pi / 7;
        const QPointF head[3] = {
            to,
            to - headLength * QPointF(std::cos(angle + spread), std::sin(angle + spread)),
            to - headLength * QPointF(std::cos(angle - spread), std::sin(angle - spread)),
        };
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.fill);
        painter.drawPolygon(head, 3, Qt::WindingFill);
        break;
    }
    case DrawShape::Kind::rect:
    case DrawShape::Kind::spotlightBox: {
        const QRectF box = shape.kind() == DrawShape::Kind::rect ? twoPointBox(shape.as<DrawShape::Rect>())
                                                                 : twoPointBox(shape.as<DrawShape::SpotlightBox>());
        QPainterPath path;
        if (item.cornerRound()) {
            const qreal radius
                = std::min(0.25 * std::min(box.width(), box.height()), std::max<qreal>(4, 2.2 * style.lw));
            path.addRoundedRect(box, radius, radius);
        } else {
            path.addRect(box);
        }
        fillAndStroke(painter, path, item, style);
        break;
    }
    case DrawShape::Kind::ellipse: {
        QPainterPath path;
        path.addEllipse(twoPointBox(shape.as<DrawShape::Ellipse>()));
        fillAndStroke(painter, path, item, style);
        break;
    }
    case DrawShape::Kind::diamond: {
        const QRectF box = twoPointBox(shape.as<DrawShape::Diamond>());
        const QPointF c = box.center();
        QPainterPath path(QPointF(c.x(), box.top()));
        path.lineTo(box.right(), c.y());
        path.lineTo(c.x(), box.bottom());
        path.lineTo(box.left(), c.y());
        path.closeSubpath();
        fillAndStroke(painter, path, item, style);
        break;
    }
    case DrawShape::Kind::polygon: {
        const QList<QPointF> mapped = mapAll(shape.as<DrawShape::Polygon>()->points, mapping);
        if (mapped.size() < 2)
            break;
        QPainterPath path;
        path.addPolygon(QPolygonF(mapped));
        path.closeSubpath();
        fillAndStroke(painter, path, item, style);
        break;
    }
    case DrawShape::Kind::numberStamp: {
        const auto* stamp = shape.as<DrawShape::NumberStamp>();
        const QPointF center = mapping.toLocal(stamp->center);
        const qreal r = mapping.toWidth(stamp->radius);
        drawDot(painter, center, 2 * r, style.fill);
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setWeight(QFont::Bold);
        font = deviceFont(font, std::max<qreal>(8, 1.1 * r), painter);
        const QString label = QString::number(stamp->number);
        const QFontMetricsF metrics(font, painter.device());
        const qreal width = metrics.horizontalAdvance(label);
        const qreal height = metrics.height();
        painter.setFont(font);
        painter.setPen(QColor(Qt::white));
        painter.drawText(QPointF(center.x() - width / 2, center.y() - height / 2 + metrics.ascent()), label);
        break;
    }
    case DrawShape::Kind::text: {
        const auto* text = shape.as<DrawShape::Text>();
        const qreal size = std::max<qreal>(8, mapping.toWidth(text->fontSize));
        const QFont font
            = deviceFont(DrawFontOption::resolveFont(text->fontName, size, QFont::DemiBold), size, painter);
        const QFontMetricsF metrics(font, painter.device());
        // The origin is the bottom-left corner of the text's line box.
        const QPointF origin = mapping.toLocal(text->origin);
        painter.setFont(font);
        painter.setPen(style.stroke);
        painter.drawText(QPointF(origin.x(), origin.y() - metrics.descent()), text->content);
        break;
    }
    case DrawShape::Kind::recognized:
        break; // unwrapped above
    }

    painter.restore();
}

void SlideComposer::drawFill(QPainter& painter, const QPainterPath& path, const QColor& color, DrawFillStyle style,
    qreal lineWidth, const QList<qreal>& dashLengths)
{
    QPainterPath area = path;
    area.setFillRule(Qt::WindingFill);
    if (style == DrawFillStyle::solid) {
        painter.fillPath(area, color);
        return;
    }

    const QRectF bounds = area.boundingRect().adjusted(-hatchMargin, -hatchMargin, hatchMargin, hatchMargin);
    const qreal h = bounds.height();
    const qreal step = std::max<qreal>(8, 2.6 * lineWidth);
    const qreal hatchWidth = std::max<qreal>(1.2, 0.48 * lineWidth);

    // direction +1: lines rising to the right (bottom-left to top-right on screen); -1: the mirror.
    const auto hatchPass = [&](int direction) {
        QList<QLineF> lines;
        for (qreal x = bounds.left() - h; x <= bounds.right() + h; x += step)
            lines.append(QLineF(x, bounds.bottom(), x + direction * h, bounds.top()));
        painter.save();
        painter.setClipPath(area, Qt::IntersectClip);
        painter.setBrush(Qt::NoBrush);
        if (dashLengths.isEmpty()) {
            // Solid hatch lines end outside the clip, so their caps never show; flat caps take the
            // raster engine's fast line path (round caps are many times slower).
            painter.setPen(strokePen(color, hatchWidth, false, {}));
            painter.drawLines(lines);
        } else {
            // Dashes end inside the shape: keep them round. One line at a time, since the raster
            // engine strokes a many-line path as one huge outline.
            painter.setPen(strokePen(color, hatchWidth, true, dashLengths));
            for (const QLineF& line : lines)
                painter.drawLine(line);
        }
        painter.restore();
    };

    hatchPass(+1);
    if (style == DrawFillStyle::crossHatch)
        hatchPass(-1);
}

QPainterPath SlideComposer::smoothFreehandPath(const QList<QPointF>& points)
{
    QPainterPath path;
    if (points.size() < 2)
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i + 1 < points.size(); ++i) {
        const QPointF control = points.at(i);
        const QPointF next = points.at(i + 1);
        path.quadTo(control, (control + next) / 2);
    }
    path.lineTo(points.last());
    return path;
}

namespace {

// The part of the painter's device it paints on (its clip and its device's repaint region), in
// its logical coordinates; none when it paints everywhere or the part is unknown.
std::optional<QRectF> paintedPart(QPainter& painter)
{
    std::optional<QRectF> part;
    if (const QPaintEngine* engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty()) {
        bool invertible = false;
        const QTransform toLogical = painter.deviceTransform().inverted(&invertible);
        if (!invertible)
            return std::nullopt;
        part = toLogical.mapRect(QRectF(engine->systemClip().boundingRect()));
    }
    if (painter.hasClipping()) {
        const QRectF clip = painter.clipBoundingRect();
        part = part ? *part & clip : clip;
    }
    return part;
}

} // namespace

// Where the painter paints only part of its device (a clip, or a widget's repaint of the part that
// changed), only the curves that reach that part are stroked, with the same pixels there: a stroke
// of thousands of points repainted at every pointer move costs no more than its last few.
void SlideComposer::strokeSmoothFreehandPath(QPainter& painter, const QList<QPointF>& points)
{
    if (points.size() < 2)
        return;
    const QPen& pen = painter.pen();
    const std::optional<QRectF> part = paintedPart(painter);
    // Short strokes, and pens whose pattern runs along the whole path, are stroked whole.
    constexpr qsizetype shortStroke = 16;
    if (!part || points.size() < shortStroke || pen.style() != Qt::SolidLine || pen.capStyle() != Qt::RoundCap
        || pen.joinStyle() != Qt::RoundJoin || pen.isCosmetic()) {
        painter.strokePath(smoothFreehandPath(points), pen);
        return;
    }
    // A curve whose control points lie this far from the part cannot touch it: round caps and
    // joins reach half the pen's width from the path, antialiasing a pixel more. Where the path is
    // cut, the cap of the cut lies as far outside, and the curves kept are the same curves, so
    // every pixel of the part comes out as from the whole path.
    const qreal reach = pen.widthF() / 2 + 2;
    const QRectF near = part->adjusted(-reach, -reach, reach, reach);
    const auto touches = [&near](const QPointF& a, const QPointF& b, const QPointF& c) {
        const qreal left = std::min({ a.x(), b.x(), c.x() });
        const qreal right = std::max({ a.x(), b.x(), c.x() });
        const qreal top = std::min({ a.y(), b.y(), c.y() });
        const qreal bottom = std::max({ a.y(), b.y(), c.y() });
        return right >= near.left() && left <= near.right() && bottom >= near.top() && top <= near.bottom();
    };
    QPainterPath path;
    bool open = false;
    QPointF start = points.first();
    for (qsizetype i = 1; i + 1 < points.size(); ++i) {
        const QPointF control = points.at(i);
        const QPointF end = (control + points.at(i + 1)) / 2;
        if (touches(start, control, end)) {
            if (!open)
                path.moveTo(start);
            path.quadTo(control, end);
            open = true;
        } else {
            open = false;
        }
        start = end;
    }
    if (touches(start, start, points.last())) {
        if (!open)
            path.moveTo(start);
        path.lineTo(points.last());
    }
    if (!path.isEmpty())
        painter.strokePath(path, pen);
}
