#pragma once

#include <QPainterPath>
#include <QSizeF>

class QPainter;

// The faint grid over every preview's mock screen: one path of lines every 32 from the top and
// leading edges (a line runs along the far edge when that size is a multiple of 32), stroked once
// 1 wide in white at 4 % opacity.
class PreviewGrid {
public:
    PreviewGrid() = delete;

    static constexpr qreal pitch = 32;

    static QPainterPath path(const QSizeF& size);
    static void paint(QPainter& painter, const QSizeF& size);
};
