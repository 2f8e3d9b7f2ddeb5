#pragma once

#include <QuorlinCore/Drawing/DrawnItem.h>
#include <QuorlinCore/Drawing/SelectionResizeHandle.h>
#include <QuorlinCore/Drawing/SlideComposer.h>
#include <QuorlinLectureKit/Slides/NormalizedSlideSpace.h>

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QScreen>

#include <functional>

// The coordinate mapping of one canvas: between its own (Qt, y-down) points and the slide-normalized
// (logical, y-up) space its items are stored in, through the slide space of its screen and current
// bounds. The same mapping serves input, rendering and hit testing, so what the user sees is what
// the user hits.
class DrawingCanvasGeometry {
public:
    // `bounds` gives the canvas's current rectangle in its own points.
    DrawingCanvasGeometry(NormalizedSlideSpace space, QScreen* screen, std::function<QRectF()> bounds);

    QRectF bounds() const { return bounds_(); }
    QRectF contentRect() const;
    // The slide compositor's mapping onto the content rectangle.
    SlideComposer::Mapping mapping() const { return SlideComposer::Mapping(contentRect()); }

    QPointF toLogical(QPointF local) const;
    QPointF toLocal(QPointF logical) const;
    qreal toLogicalLength(qreal localLength) const;
    qreal toLocalLength(qreal logicalLength) const;
    QList<QPointF> localPoints(const QList<QPointF>& logical) const;
    QList<QPointF> logicalPoints(const QList<QPointF>& local) const;
    // The rectangle spanned by two logical points, in local points (positive width and height).
    QRectF localRect(QPointF logicalA, QPointF logicalB) const;
    // The width an item's stroke is drawn with, in local points: highlighters four times their
    // width and at least 18 points; every other item its mapped width.
    qreal renderedLineWidth(const DrawnItem& item) const;

    // Where a selection handle sits on a rectangle of local points: the handle names the corner or
    // edge as the user sees it (tl is the top-left on screen), as in logical space.
    static QPointF localHandlePoint(SelectionResizeHandle handle, const QRectF& localRect);

private:
    NormalizedSlideSpace space_;
    QPointer<QScreen> screen_;
    std::function<QRectF()> bounds_;
};
