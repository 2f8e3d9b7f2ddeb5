#include "Presentation/PresentationStageGeometry.h"

#include <algorithm>
#include <limits>

namespace PresentationStageGeometry {

QSizeF slideCardSize(qreal offeredWidth)
{
    qreal width = 0.7 * offeredWidth;
    if (width <= 560)
        width = 560;
    if (width > 1120)
        width = 1120;
    return QSizeF(width, width * 9 * 0.0625);
}

QRectF compactStageRect(const QRectF& bounds)
{
    const qreal height = std::min(bounds.width() / (16.0 / 9.0), bounds.height());
    const qreal width = height * 16.0 / 9.0;
    return QRectF(bounds.center().x() - width / 2, bounds.center().y() - height / 2, width, height);
}

QRectF fitAspect(const QSizeF& aspect, const QRectF& bounds)
{
    if (aspect.width() <= 0 || aspect.height() <= 0 || bounds.isEmpty())
        return bounds;
    const qreal scale = std::min(bounds.width() / aspect.width(), bounds.height() / aspect.height());
    const QSizeF size(aspect.width() * scale, aspect.height() * scale);
    return QRectF(
        bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2, size.width(), size.height());
}

QList<QPointF> dotGridOrigins(const QSizeF& size)
{
    QList<QPointF> origins;
    if (size.width() <= 0 || size.height() <= 0)
        return origins;
    for (qreal x = 0; x < size.width(); x += dotPitch) {
        for (qreal y = 0; y < size.height(); y += dotPitch)
            origins.append(QPointF(x, y));
    }
    return origins;
}

QString compactPageLabel(int currentPage, int pageCount)
{
    if (pageCount <= 0)
        return QString(QChar(0x2014));
    return QStringLiteral("%1 / %2").arg(currentPage).arg(pageCount);
}

std::optional<int> compactTapTarget(LectureTheme theme, DrawingTool tool, int shownIndex, int pageCount)
{
    if (tool != DrawingTool::select)
        return std::nullopt;
    const int last = theme == LectureTheme::slideDeck ? std::max(pageCount - 1, 0) : std::numeric_limits<int>::max();
    if (shownIndex < last)
        return shownIndex + 1;
    return std::nullopt;
}

bool compactNextDisabled(LectureTheme theme, int shownIndex, int pageCount)
{
    return theme == LectureTheme::slideDeck && (pageCount == 0 || shownIndex >= pageCount - 1);
}

} // namespace PresentationStageGeometry
