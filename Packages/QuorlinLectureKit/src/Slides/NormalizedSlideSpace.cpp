#include "Slides/NormalizedSlideSpace.h"

#include "Slides/SlideDeckLoader.h"

#include <QScreen>

#include <algorithm>

namespace {

constexpr qreal degenerateSide = 0.0001;

} // namespace

NormalizedSlideSpace::NormalizedSlideSpace(NormalizedSlideSpaceSettingsProviding* settings)
    : settings_(settings)
{
}

QRectF NormalizedSlideSpace::localBounds(const QScreen* screen)
{
    if (!screen)
        return {};
    return QRectF(QPointF(0, 0), QSizeF(screen->geometry().size()));
}

QRectF NormalizedSlideSpace::aspectFitRect(const QSizeF& size, const QRectF& bounds)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return bounds;
    const qreal scale = std::min(bounds.width() / size.width(), bounds.height() / size.height());
    const QSizeF fitted(size.width() * scale, size.height() * scale);
    return QRectF(bounds.x() + (bounds.width() - fitted.width()) / 2,
        bounds.y() + (bounds.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

QRectF NormalizedSlideSpace::contentRect(const QRectF& bounds) const
{
    if (!settings_ || settings_->lectureTheme() != LectureTheme::slideDeck)
        return bounds;
    const SlideDeckLoader* deck = settings_->slideDeckLoader();
    if (!deck || deck->pageCount() <= 0)
        return bounds;
    const std::optional<QSizeF> pageSize = deck->aspectRatio(settings_->blackboardPageIndex());
    if (!pageSize)
        return bounds;
    return aspectFitRect(*pageSize, bounds);
}

QRectF NormalizedSlideSpace::contentRect(const QScreen* screen, const std::optional<QRectF>& bounds) const
{
    return contentRect(boundsOrScreen(screen, bounds));
}

QRectF NormalizedSlideSpace::boundsOrScreen(const QScreen* screen, const std::optional<QRectF>& bounds) const
{
    return bounds ? *bounds : localBounds(screen);
}

QPointF NormalizedSlideSpace::normalizedPoint(QPointF viewPoint, const QRectF& rect)
{
    if (!(rect.width() > degenerateSide) || !(rect.height() > degenerateSide))
        return QPointF(0, 0);
    return QPointF((viewPoint.x() - rect.left()) / rect.width(), (rect.bottom() - viewPoint.y()) / rect.height());
}

QPointF NormalizedSlideSpace::project(QPointF normalized, const QRectF& rect)
{
    return QPointF(rect.left() + normalized.x() * rect.width(), rect.bottom() - normalized.y() * rect.height());
}

qreal NormalizedSlideSpace::unitLength(const QRectF& rect)
{
    return std::max<qreal>(1, std::min(rect.width(), rect.height()));
}

QPointF NormalizedSlideSpace::normalizedPoint(
    QPointF viewPoint, const QScreen* screen, const std::optional<QRectF>& bounds) const
{
    return normalizedPoint(viewPoint, contentRect(screen, bounds));
}

QPointF NormalizedSlideSpace::project(
    QPointF normalized, const QScreen* screen, const std::optional<QRectF>& bounds) const
{
    return project(normalized, contentRect(screen, bounds));
}

qreal NormalizedSlideSpace::logicalScalar(
    qreal length, const QScreen* screen, const std::optional<QRectF>& bounds) const
{
    return length / unitLength(contentRect(screen, bounds));
}

qreal NormalizedSlideSpace::projectScalar(
    qreal normalizedLength, const QScreen* screen, const std::optional<QRectF>& bounds) const
{
    return normalizedLength * unitLength(contentRect(screen, bounds));
}

QPointF NormalizedSlideSpace::project(QPointF point, const QScreen* source, const std::optional<QRectF>& sourceBounds,
    const QScreen* target, const std::optional<QRectF>& targetBounds) const
{
    return project(normalizedPoint(point, source, sourceBounds), target, targetBounds);
}
