#pragma once

#include <QuorlinApp/Drawing/DrawingCanvasFrame.h>

#include <QList>
#include <QRect>
#include <QRegion>

#include <functional>

class DrawingCanvasGeometry;
class QPainter;

// The pixels a canvas's ink covers, as a region of the canvas's points: what a window that cannot
// be translucent keeps of itself, so that the rest shows what lies below instead of black. Only
// ink counts (items, the stroke being drawn, the open polygon, the eraser circle, the selection
// frame); the tool tint and the spotlight dimming do not, nor pixels the antialiasing leaves
// fainter than `alphaThreshold`. The committed items' part is kept until the items change; the
// live part is measured on each call, over its own small area.
class DrawingInkShape {
public:
    // Coverage (0–255) from which a pixel belongs to the ink; a highlighter's stroke (about a
    // third opaque) still does.
    static constexpr int alphaThreshold = 48;

    QRegion region(const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry, const QRect& bounds);
    // The pixels of `area` that `paint` covers at `alphaThreshold` or more (paint in the area's
    // own coordinates: its top-left is the painter's origin).
    static QRegion coverage(const QRect& area, const std::function<void(QPainter&)>& paint);
    // Forgets the kept part (the canvas's size or mapping changed).
    void invalidate() { valid_ = false; }

private:
    QRegion committedRegion(const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry, const QRect& bounds);

    bool valid_ = false;
    QList<DrawnItem> items_;
    QRect bounds_;
    QRectF content_;
    QRegion committed_;
};
