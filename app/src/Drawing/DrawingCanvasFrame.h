#pragma once

#include <QuorlinCore/Drawing/DrawLineStyle.h>
#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Drawing/DrawnItem.h>

#include <QColor>
#include <QList>
#include <QPointF>

#include <optional>

// Everything one draw pass of a canvas shows, gathered by the canvas from its own state (when it
// takes input) or from the pages store (when it only views). Logical points are slide-normalized;
// the eraser point is in the canvas's own points.
struct DrawingCanvasFrame {
    // How the open polygon's outline is drawn: the drawing settings in force.
    struct PolygonStyle {
        QColor color;
        qreal lineWidth = 0; // logical
        qreal opacity = 1;
        bool cornerRound = true;
        DrawLineStyle lineStyle = DrawLineStyle::solid;
    };

    bool active = false;
    DrawingTool tool = DrawingTool::select;
    // Media time the fades are measured at.
    double now = 0;
    QList<DrawnItem> items;
    std::optional<DrawnItem> liveItem;
    QList<QPointF> polygon;
    std::optional<QPointF> polygonHover;
    PolygonStyle polygonStyle;
    std::optional<QPointF> eraserHover;
    std::optional<DrawnItem> selectedItem;
};
