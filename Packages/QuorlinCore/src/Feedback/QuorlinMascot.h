#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <utility>

class QPainter;

// The octopus mascot, drawn from its own curves. It is designed in a box 140 wide and 150 high
// whose top-left corner is (60, 56), y growing downwards (x 60–200, y 56–206).
class QuorlinMascot {
public:
    QuorlinMascot() = delete;

    // The closed body outline: a rounded head with five tentacles, 24 cubic curves from (128, 56).
    static const QPainterPath& octopusPath();
    // The seven coloured suckers on the tentacles, in design units.
    static const QVector<std::pair<QPointF, QColor>>& suckerDots();

    // Draws the mascot fitted into `rect` (Qt coordinates, y down), keeping its proportions and
    // centred, turned by `rotation` radians about the rectangle's centre (positive turns
    // counter-clockwise on screen), with its soft shadow 4 below.
    static void draw(QPainter& painter, const QRectF& rect, qreal rotation);

    static constexpr qreal designWidth = 140;
    static constexpr qreal designHeight = 150;
};
