#pragma once

#include <QuorlinCore/Drawing/DrawFillStyle.h>
#include <QuorlinCore/Drawing/DrawLineStyle.h>
#include <QuorlinCore/Drawing/DrawShape.h>

#include <QColor>
#include <QUuid>

#include <optional>

// One drawn item: a shape with its colours and styles, and the clock that fades it. A plain value
// that owners copy freely; only the shape changes after creation (moving and resizing replace it).
class DrawnItem {
public:
    // Length of the fade-out at the end of a lifetime, in seconds.
    static constexpr double fadeDuration = 0.4;

    // Opacity is stored clamped to 0...1.
    DrawnItem(QUuid id, DrawShape shape, QColor color, std::optional<QColor> fillColor, qreal lineWidth, bool filled,
        DrawFillStyle fillStyle, DrawLineStyle lineStyle, bool cornerRound, qreal opacity, double createdAt,
        std::optional<double> lifetime);

    QUuid id() const { return id_; }
    const DrawShape& shape() const { return shape_; }
    void setShape(DrawShape shape) { shape_ = std::move(shape); }
    // Stroke colour; also the text colour, and the fill colour when there is no fill colour.
    QColor color() const { return color_; }
    std::optional<QColor> fillColor() const { return fillColor_; }
    qreal lineWidth() const { return lineWidth_; }
    bool filled() const { return filled_; }
    DrawFillStyle fillStyle() const { return fillStyle_; }
    DrawLineStyle lineStyle() const { return lineStyle_; }
    bool cornerRound() const { return cornerRound_; }
    qreal opacity() const { return opacity_; }
    // Creation time in seconds on the media clock (MediaClock::now()).
    double createdAt() const { return createdAt_; }
    // Seconds until the item has faded away; no value: permanent.
    std::optional<double> lifetime() const { return lifetime_; }

    QColor effectiveFillColor() const { return fillColor_.value_or(color_); }
    // The opacity to draw with at media time `now`: full until the last fadeDuration seconds of
    // the lifetime, then falling linearly to 0.
    qreal currentAlpha(double now) const;
    bool isExpired(double now) const;
    // A copy with a new id whose lifetime starts at `now` (used when an undone item is redone).
    DrawnItem withRefreshedCreatedAt(double now) const;

private:
    QUuid id_;
    DrawShape shape_;
    QColor color_;
    std::optional<QColor> fillColor_;
    qreal lineWidth_;
    bool filled_;
    DrawFillStyle fillStyle_;
    DrawLineStyle lineStyle_;
    bool cornerRound_;
    qreal opacity_;
    double createdAt_;
    std::optional<double> lifetime_;
};
