#pragma once

#include <QPointF>
#include <QString>

// The live items of a pointer overlay, kept in arrival order (oldest first). Positions are view
// coordinates (origin bottom-left, y up); times are seconds of MediaClock.

struct LaserTrailPoint {
    QPointF position;
    double startTime = 0;
};

struct ClickEffect {
    QPointF position;
    double startTime = 0;
    bool isLeft = true;
};

struct KeyPressEntry {
    QString text;
    double startTime = 0;
    bool hasModifier = false;
};
