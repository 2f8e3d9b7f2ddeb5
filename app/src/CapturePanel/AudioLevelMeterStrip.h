#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// A row of level cells: each cell covers an equal band of the level and fills with it; the last
// cell turns warning red from 0.85 up; empty cells stay faintly visible.
class AudioLevelMeterStrip {
public:
    AudioLevelMeterStrip() = delete;

    static constexpr qreal warningLevel = 0.85;
    static constexpr qreal minimumOpacity = 0.16;

    struct Cell {
        qreal fill = 0;
        QColor color;
        // The fill, never below the minimum.
        qreal opacity = 0;
    };
    static Cell cell(qreal level, const QColor& tint, int index, int cellCount);
    static QColor warningColor();
    static void paint(QPainter& painter, const QRectF& rect, qreal level, const QColor& tint, int cellCount);
};
