#include "Drawing/DrawnItem.h"

#include <algorithm>

DrawnItem::DrawnItem(QUuid id, DrawShape shape, QColor color, std::optional<QColor> fillColor, qreal lineWidth,
    bool filled, DrawFillStyle fillStyle, DrawLineStyle lineStyle, bool cornerRound, qreal opacity, double createdAt,
    std::optional<double> lifetime)
    : id_(id)
    , shape_(std::move(shape))
    , color_(color)
    , fillColor_(fillColor)
    , lineWidth_(lineWidth)
    , filled_(filled)
    , fillStyle_(fillStyle)
    , lineStyle_(lineStyle)
    , cornerRound_(cornerRound)
    , opacity_(std::max<qreal>(std::min<qreal>(opacity, 1), 0))
    , createdAt_(createdAt)
    , lifetime_(lifetime)
{
}

qreal DrawnItem::currentAlpha(double now) const
{
    if (!lifetime_)
        return opacity_;
    const double lifetime = *lifetime_;
    const double age = now - createdAt_;
    if (age <= 0)
        return opacity_;
    if (age >= lifetime)
        return 0;
    if (age < lifetime - fadeDuration)
        return opacity_;
    const double t = std::clamp(1 - (age - (lifetime - fadeDuration)) / fadeDuration, 0.0, 1.0);
    return t * opacity_;
}

bool DrawnItem::isExpired(double now) const
{
    return lifetime_ && now - createdAt_ >= *lifetime_;
}

DrawnItem DrawnItem::withRefreshedCreatedAt(double now) const
{
    return DrawnItem(QUuid::createUuid(), shape_, color_, fillColor_, lineWidth_, filled_, fillStyle_, lineStyle_,
        cornerRound_, opacity_, now, lifetime_);
}
