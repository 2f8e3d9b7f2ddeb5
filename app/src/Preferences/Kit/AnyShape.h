#pragma once

#include <QPainterPath>
#include <QRectF>

#include <functional>

// A shape as a path provider: given a rectangle, the path of the wrapped shape in it. Lets one
// view clip and outline with either a circle or a rounded rectangle.
class AnyShape {
public:
    using PathFunction = std::function<QPainterPath(const QRectF&)>;

    explicit AnyShape(PathFunction path)
        : path_(std::move(path))
    {
    }

    static AnyShape circle();
    static AnyShape roundedRectangle(qreal radius);

    QPainterPath path(const QRectF& rect) const { return path_ ? path_(rect) : QPainterPath(); }

private:
    PathFunction path_;
};
