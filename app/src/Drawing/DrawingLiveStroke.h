#pragma once

#include <QuorlinCore/Drawing/DrawnItem.h>
#include <QuorlinCore/Drawing/SlideComposer.h>

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QUuid>

class QPainter;

// The freehand stroke being drawn on a canvas, kept as the coverage of its pen between paints.
//
// A freehand path runs through the midpoints of its points, so each of its curves is final once
// the point after it exists; only the straight piece to the last point changes as the stroke grows.
// The final curves are stroked once each, when they appear, and their coverage is kept; a paint
// strokes only the last piece and lays the pen's colour over the kept coverage in the part it
// paints. A long stroke that crosses itself many times costs
// a pointer move what its newest curve costs, not what every pass through the painted part costs,
// and the colour is laid once where the stroke overlaps itself, as when it is stroked whole (a
// translucent pen does not darken its own crossings).
class DrawingLiveStroke {
public:
    // The canvas's size in device pixels, and its pixel ratio.
    void setCanvas(const QSize& pixelSize, qreal pixelRatio);
    // Paints `item` as `mapping` places it on the canvas, where `painter` paints. False when it
    // does not (not a freehand stroke of two points or more, or a painter whose pixels do not line
    // up with the canvas's): the caller draws it whole.
    bool paint(QPainter& painter, const DrawnItem& item, const SlideComposer::Mapping& mapping, double now);
    // Lets the kept coverage go (the stroke ended).
    void clear();

private:
    bool follows(const DrawnItem& item, const QList<QPointF>& points, qreal width, const QRectF& place) const;
    void start(const DrawnItem& item, qreal width, const QRectF& place);
    void keepCurvesUpTo(const QList<QPointF>& points);
    // The canvas's device pixels a piece of the pen along a path of these bounds (logical points)
    // can reach.
    QRect placeOf(const QRectF& path) const;
    // Adds to `coverage` (whose first pixel is the canvas's device pixel `origin`) the pen along
    // `piece`, cut square at its ends, and the `caps`.
    void add(QImage& coverage, QPoint origin, const QPainterPath& piece, const QPainterPath& caps) const;
    // Adds the coverage of `area` filled (logical points): parts of a pixel covered by separate
    // areas add up, up to full.
    void addFilled(QImage& coverage, QPoint origin, const QPainterPath& area) const;

    QImage coverage_; // Alpha8, the canvas's device pixels
    QUuid id_;
    DrawShape::Kind kind_ = DrawShape::Kind::brush;
    qreal width_ = 0;
    QRectF place_;
    QSize pixelSize_;
    qreal pixelRatio_ = 1;
    QList<QPointF> points_; // the points whose curves are kept
    qsizetype keptCurves_ = 0;
    QRect covered_; // where the kept curves have coverage
};
