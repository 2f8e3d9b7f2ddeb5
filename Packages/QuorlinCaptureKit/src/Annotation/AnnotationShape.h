#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <variant>

// The geometry of one annotation, in pixels of the background image (origin top-left, y down).
namespace AnnotationShapes {

// Visits a shape with one lambda per kind: std::visit(Overloaded{ [](const Brush&) {...}, ... }, shape).
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// A freehand stroke through the points in order.
struct Brush {
    QList<QPointF> points;
};
// A straight arrow whose head is at `to`.
struct Arrow {
    QPointF from;
    QPointF to;
};
struct Rect {
    QRectF frame;
};
// The ellipse inscribed in the frame.
struct Ellipse {
    QRectF frame;
};
struct Line {
    QPointF from;
    QPointF to;
};
// Text whose box has its top-left corner at `origin`.
struct Text {
    QPointF origin;
    QString string;
    double fontSize = 20;
};
// The background inside the frame, blurred with this radius.
struct Blur {
    QRectF frame;
    double radius = 15;
};
// An inserted picture stretched into the frame.
struct Image {
    QImage image;
    QRectF frame;
};

} // namespace AnnotationShapes

using AnnotationShape
    = std::variant<AnnotationShapes::Brush, AnnotationShapes::Arrow, AnnotationShapes::Rect, AnnotationShapes::Ellipse,
        AnnotationShapes::Line, AnnotationShapes::Text, AnnotationShapes::Blur, AnnotationShapes::Image>;

// The shape moved by (dx, dy): every point of a stroke, both ends of an arrow or line, the origin
// of a text, the frame of the others. Radius, font size, string and picture stay.
AnnotationShape shiftedShape(const AnnotationShape& shape, double dx, double dy);
