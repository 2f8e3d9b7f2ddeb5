#pragma once

#include <QuorlinCore/Drawing/DrawnItem.h>

#include <QUuid>

// A permanent, opaque, solid item with the given shape; tests change what they need.
struct TestItem {
    explicit TestItem(DrawShape itemShape)
        : shape(std::move(itemShape))
    {
    }

    DrawShape shape;
    QColor color = Qt::black;
    std::optional<QColor> fillColor;
    qreal lineWidth = 0.005;
    bool filled = false;
    DrawFillStyle fillStyle = DrawFillStyle::solid;
    DrawLineStyle lineStyle = DrawLineStyle::solid;
    bool cornerRound = false;
    qreal opacity = 1;
    double createdAt = 0;
    std::optional<double> lifetime;

    DrawnItem make() const
    {
        return DrawnItem(QUuid::createUuid(), shape, color, fillColor, lineWidth, filled, fillStyle, lineStyle,
            cornerRound, opacity, createdAt, lifetime);
    }
};
