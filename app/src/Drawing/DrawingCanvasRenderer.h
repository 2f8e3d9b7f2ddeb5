#pragma once

#include <QuorlinApp/Drawing/DrawingCanvasFrame.h>

#include <QList>
#include <QRectF>

class DrawingCanvasGeometry;
class DrawingLiveStroke;
class QPainter;

// The draw pass of a drawing canvas: the tool tint, the spotlight dimming, the page's items and the
// live item (drawn by the slide compositor, the one renderer of drawn items), the open polygon, the
// eraser circle and the selection frame. Reads the frame, changes nothing, and leaves the painter
// as it found it.
class DrawingCanvasRenderer {
public:
    DrawingCanvasRenderer() = delete;

    struct Spotlight {
        QRectF rect; // local points
        qreal alpha = 1;
    };

    static void paint(QPainter& painter, const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry);
    // The two halves of paint(), one over the other: what stays while the pointer moves (the tint,
    // the spotlight dimming, the page's items), and what moves with it (the live item, the open
    // polygon, the eraser circle, the selection frame).
    static void paintCommitted(
        QPainter& painter, const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry);
    // `stroke`: where a freehand live item is kept between paints of one canvas (none: stroked
    // whole at each paint).
    static void paintLive(QPainter& painter, const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry,
        DrawingLiveStroke* stroke = nullptr);

    // The spotlight boxes of the page and of the live item, in local points, with their alpha.
    static QList<Spotlight> collectSpotlightRects(
        const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry);
    // Dims the bounds outside the boxes (even-odd, so overlapping boxes dim their overlap again)
    // at the most opaque box's alpha, and outlines the boxes.
    static void drawSpotlightMask(QPainter& painter, const QList<Spotlight>& spotlights, const QRectF& bounds);
    static void drawPolygonPreview(
        QPainter& painter, const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry);
    static void drawEraserPreview(QPainter& painter, QPointF center);
    static void drawSelectionOverlay(QPainter& painter, const DrawnItem& item, const DrawingCanvasGeometry& geometry);

    // The canvas's fixed sizes, in local points.
    static constexpr qreal toolTintAlpha = 0.05;
    static constexpr qreal eraserRadius = 16;
    static constexpr qreal selectionHandleSize = 10;
    static constexpr qreal polygonCloseThreshold = 14;
};
