#pragma once

#include <QuorlinApp/Drawing/DrawingCanvasFrame.h>

#include "Drawing/DrawingLiveStroke.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QRegion>

#include <optional>

class DrawingCanvasGeometry;
class QPainter;

// Keeps a canvas's committed picture (the backdrop, the tool tint, the spotlight dimming and the
// page's items) between paints and draws the live part (the stroke being drawn, the open polygon,
// the eraser circle, the selection frame) over it, so that a pointer move repaints neither the
// backdrop nor every item, only the part of the canvas the live part changed. A freehand stroke
// being drawn is kept as well (see DrawingLiveStroke).
//
// The kept picture is rebuilt when what it shows no longer matches the frame: other items (an
// edit, an undo or redo, a clear, a page change), the tint, the size or the backdrop. It is not
// used while something in it changes with time (an item fading out) or while a spotlight box is
// being drawn (it changes the dimming); such frames are painted whole. Either way the pixels are
// the ones DrawingCanvasRenderer::paint gives.
class DrawingCanvasLayer {
public:
    // Paints the frame onto a device of `size` points at `pixelRatio`, below a backdrop picture
    // (null: none). `replacing`: what the painter's clip holds goes (the part is painted over a
    // clear part); else the frame is drawn over it.
    void paint(QPainter& painter, const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry,
        const QPixmap& backdrop, const QSize& size, qreal pixelRatio, bool replacing = false);
    // The kept picture is stale (the settings or the size changed).
    void invalidate() { valid_ = false; }

    // After a change that led to `frame`: the part of the canvas (local points) that a repaint
    // must cover, the old and new places of the live part, or none when the whole canvas must be
    // repainted. Remembers the frame's live part for the next change.
    std::optional<QRegion> changedRegion(const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry);

private:
    bool canKeep(const DrawingCanvasFrame& frame) const;
    bool matches(const DrawingCanvasFrame& frame) const;
    void rebuild(const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry, const QPixmap& backdrop,
        const QSize& pixelSize, qreal pixelRatio);
    static QRect liveItemBounds(const DrawnItem& item, const DrawingCanvasGeometry& geometry);
    static QRect decorationBounds(const DrawingCanvasFrame& frame, const DrawingCanvasGeometry& geometry);

    QImage picture_;
    DrawingLiveStroke liveStroke_;
    bool valid_ = false;
    QList<DrawnItem> items_;
    bool tinted_ = false;
    qint64 backdropKey_ = 0;

    std::optional<DrawnItem> lastLive_;
    QRect lastDecoration_;
};
