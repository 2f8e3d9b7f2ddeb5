#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

// The geometry of one drawn item. Coordinates are whatever space the owner works in; items that
// are shared between displays use slide-normalized space (x and y from 0 to 1 across the slide,
// y growing upward from its bottom edge; radii and font sizes as fractions of the slide's smaller
// side). Two-point cases keep their points as dragged; consumers normalize with min and max.
class DrawShape {
public:
    // The case index, in the order every switch over a shape uses.
    enum class Kind {
        brush,
        highlighter,
        line,
        arrow,
        rect,
        ellipse,
        polygon,
        diamond,
        numberStamp,
        text,
        recognized,
        spotlightBox
    };

    struct Brush {
        QList<QPointF> points; // freehand pen stroke, in drawing order
    };
    struct Highlighter {
        QList<QPointF> points;
    };
    struct Line {
        QPointF from, to;
    };
    struct Arrow {
        QPointF from, to; // the head is at `to`
    };
    struct Rect {
        QPointF from, to; // two opposite corners
    };
    struct Ellipse {
        QPointF from, to; // inscribed in the box of the two points
    };
    struct Polygon {
        QList<QPointF> points; // closed, vertices in order
    };
    struct Diamond {
        QPointF from, to; // rhombus through the edge midpoints of the box
    };
    struct NumberStamp {
        QPointF center;
        int number = 0;
        qreal radius = 0;
    };
    struct Text {
        QPointF origin; // corner of the text box with the smaller x and y; drawn from there
        QString content;
        qreal fontSize = 0;
        std::optional<QString> fontName; // no value: the default font
    };
    struct Recognized {
        std::shared_ptr<const DrawShape> shape; // never null
        QList<QPointF> originalStroke; // the raw freehand stroke, never drawn
    };
    struct SpotlightBox {
        QPointF from, to;
    };

    using Value = std::variant<Brush, Highlighter, Line, Arrow, Rect, Ellipse, Polygon, Diamond, NumberStamp, Text,
        Recognized, SpotlightBox>;

    DrawShape(Value value);
    // Any one case converts to a shape.
    template <typename Case>
    requires(!std::is_same_v<std::decay_t<Case>,
                 DrawShape> && !std::is_same_v<std::decay_t<Case>, Value> && std::is_constructible_v<Value, Case&&>)
        DrawShape(Case&& shapeCase)
        : value_(std::forward<Case>(shapeCase))
    {
    }

    static DrawShape brush(QList<QPointF> points) { return Brush { std::move(points) }; }
    static DrawShape highlighter(QList<QPointF> points) { return Highlighter { std::move(points) }; }
    static DrawShape line(QPointF from, QPointF to) { return Line { from, to }; }
    static DrawShape arrow(QPointF from, QPointF to) { return Arrow { from, to }; }
    static DrawShape rect(QPointF from, QPointF to) { return Rect { from, to }; }
    static DrawShape ellipse(QPointF from, QPointF to) { return Ellipse { from, to }; }
    static DrawShape polygon(QList<QPointF> points) { return Polygon { std::move(points) }; }
    static DrawShape diamond(QPointF from, QPointF to) { return Diamond { from, to }; }
    static DrawShape numberStamp(QPointF center, int number, qreal radius)
    {
        return NumberStamp { center, number, radius };
    }
    static DrawShape text(QPointF origin, QString content, qreal fontSize, std::optional<QString> fontName)
    {
        return Text { origin, std::move(content), fontSize, std::move(fontName) };
    }
    static DrawShape recognized(const DrawShape& shape, QList<QPointF> originalStroke);
    static DrawShape spotlightBox(QPointF from, QPointF to) { return SpotlightBox { from, to }; }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    const Value& value() const { return value_; }
    // The case's payload, or null when the shape is another case.
    template <typename T> const T* as() const { return std::get_if<T>(&value_); }

    // The shape's box as (minX, minY, width, height); a recognized shape gives its inner shape's.
    QRectF boundingBox() const;
    // The box of a point list as (minX, minY, width, height); an empty list gives (0, 0, 0, 0).
    static QRectF boxOfPoints(const QList<QPointF>& points);
    // The same case with every stored point moved by the offset; a recognized shape moves its inner
    // shape and keeps its original stroke.
    DrawShape translated(QPointF offset) const;
    // The same case mapped from one rectangle to the other, each axis on its own (zero-sized source
    // axes count as 1, a target of negative width or height mirrors); stamp radii and font sizes
    // follow the smaller absolute axis ratio.
    DrawShape scaled(const QRectF& from, const QRectF& to) const;

    static constexpr qreal minimumTextBoxSide = 0.005;
    static constexpr qreal minimumScaledRadius = 0.0005;
    static constexpr qreal minimumScaledFontSize = 0.001;

private:
    Value value_;
};
