#pragma once

#include <QuorlinLectureKit/Slides/NormalizedSlideSpaceSettingsProviding.h>

#include <QPointF>
#include <QRectF>

#include <optional>

class QScreen;

// Converts between a view's own points and slide-normalized coordinates, the space every stored
// drawing lives in, so that the same page lines up on every display and surface that shows it.
//
// The reference rectangle (the content rect) is the current deck page's aspect-fit rectangle
// inside the view while the slide deck is the backdrop and the deck knows the page's size, and
// the whole view otherwise. Normalized x runs 0...1 from the rect's left edge; normalized y runs
// 0...1 upward from its bottom edge (view points are Qt's, y-down; this is the one place they
// flip). A normalized length is a length divided by the rect's shorter side (at least 1).
// Points outside the rect give values outside 0...1; nothing is clamped.
//
// The converter keeps no state of its own: every call reads the theme, deck and page afresh, so
// one made once stays right across page and deck changes. Where a call takes a screen and no
// bounds, the screen's size at the origin stands in for the view.
class NormalizedSlideSpace {
public:
    // The settings must outlive the converter.
    explicit NormalizedSlideSpace(NormalizedSlideSpaceSettingsProviding* settings);

    NormalizedSlideSpaceSettingsProviding* settings() const { return settings_; }

    // A rectangle at (0, 0) with the size of the screen's geometry (empty without a screen).
    static QRectF localBounds(const QScreen* screen);
    QRectF contentRect(const QRectF& bounds) const;
    QRectF contentRect(const QScreen* screen, const std::optional<QRectF>& bounds = std::nullopt) const;

    QPointF normalizedPoint(
        QPointF viewPoint, const QScreen* screen, const std::optional<QRectF>& bounds = std::nullopt) const;
    QPointF project(
        QPointF normalized, const QScreen* screen, const std::optional<QRectF>& bounds = std::nullopt) const;
    qreal logicalScalar(qreal length, const QScreen* screen, const std::optional<QRectF>& bounds = std::nullopt) const;
    qreal projectScalar(
        qreal normalizedLength, const QScreen* screen, const std::optional<QRectF>& bounds = std::nullopt) const;
    // The point of the target view that shows the same slide point as `point` of the source view.
    QPointF project(QPointF point, const QScreen* source, const std::optional<QRectF>& sourceBounds,
        const QScreen* target, const std::optional<QRectF>& targetBounds) const;

    // The same conversions against a content rect that is already known.
    static QPointF normalizedPoint(QPointF viewPoint, const QRectF& contentRect);
    static QPointF project(QPointF normalized, const QRectF& contentRect);
    // The rect's shorter side, at least 1.
    static qreal unitLength(const QRectF& contentRect);
    // The largest rectangle of the aspect of `size` that fits inside `bounds`, centred in it.
    static QRectF aspectFitRect(const QSizeF& size, const QRectF& bounds);

private:
    QRectF boundsOrScreen(const QScreen* screen, const std::optional<QRectF>& bounds) const;

    NormalizedSlideSpaceSettingsProviding* settings_;
};
