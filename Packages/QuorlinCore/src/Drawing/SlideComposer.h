#pragma once

#include <QuorlinCore/Drawing/DrawFillStyle.h>
#include <QuorlinCore/Drawing/DrawLineStyle.h>
#include <QuorlinCore/Drawing/DrawnItem.h>

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <optional>

// Draws items stored in slide-normalized coordinates into any rectangle of a painter: the one
// renderer of drawings for the live-share window, thumbnails, session video export, the replay
// and the drawing canvases. It draws nothing else (background, slide image and clipping are the
// caller's) and leaves the painter's state as it found it. No caches; one pass per item.
class SlideComposer {
public:
    SlideComposer() = delete;

    // From slide-normalized space (x right, y up, 0...1 across the slide; sizes as fractions of
    // the slide's smaller side) to the painter's y-down coordinates inside `rect`.
    class Mapping {
    public:
        explicit Mapping(const QRectF& rect);
        QPointF toLocal(QPointF normalized) const;
        // Line widths, stamp radii and font sizes follow the smaller side: v × max(1, min(w, h)).
        qreal toWidth(qreal value) const { return value * scale_; }
        qreal scale() const { return scale_; }
        const QRectF& rect() const { return rect_; }

    private:
        QRectF rect_;
        qreal scale_;
    };

    // Draws the items in order (later on top) into `rect`, faded at the media clock's present.
    static void drawDrawings(const QList<DrawnItem>& items, const QRectF& rect, QPainter& painter);
    // One item at media time `now`; skipped when expired or (nearly) transparent.
    static void drawItem(const DrawnItem& item, QPainter& painter, const Mapping& mapping, double now);

    // How a freehand item (a brush or highlighter stroke) inks at media time `now`: its points in
    // the painter's coordinates, the round pen's width and colour, how the colour meets what lies
    // below, and the item's alpha. None for other items and for ones not shown at `now`. A single
    // point inks as a dot of `width` in `dotColor`.
    struct FreehandInk {
        QList<QPointF> points;
        qreal width = 1;
        QColor color;
        QColor dotColor;
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        qreal alpha = 1;
    };
    static std::optional<FreehandInk> freehandInk(const DrawnItem& item, const Mapping& mapping, double now);

    // Dash lengths (in painter units) for a stroke of width `lineWidth`; empty for solid.
    static QList<qreal> dashLengths(DrawLineStyle style, qreal lineWidth);
    // Fills `path` (non-zero winding) solid, or hatches it at 45° inside its outline (cross-hatch
    // adds a perpendicular pass). Hatch lines keep the item's dash lengths.
    static void drawFill(QPainter& painter, const QPainterPath& path, const QColor& color, DrawFillStyle style,
        qreal lineWidth, const QList<qreal>& dashLengths);
    // The smooth freehand path through the points (quadratic curves through the midpoints), stroked
    // with the painter's pen. Needs at least two points.
    static void strokeSmoothFreehandPath(QPainter& painter, const QList<QPointF>& points);
    static QPainterPath smoothFreehandPath(const QList<QPointF>& points);
};
