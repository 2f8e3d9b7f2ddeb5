#include "ViewKit/BandedPainting.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace BandedPainting {

void paintInBands(QPainter& painter, const QRegion& region, const std::function<void()>& paint)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int rows = std::max(1, int(bandHeight / std::max<qreal>(1, ratio)));
    const QRect bounds = region.boundingRect();
    for (int top = bounds.top(); top <= bounds.bottom(); top += rows) {
        const QRegion band = region & QRect(bounds.left(), top, bounds.width(), rows);
        if (band.isEmpty())
            continue;
        painter.save();
        painter.setClipRegion(band);
        paint();
        painter.restore();
    }
}

void drawImage(QPainter& painter, const QPointF& at, const QImage& image)
{
    const qreal ratio = image.devicePixelRatio();
    // Bands of whole points only: a fraction would make the painter scale the picture.
    if (ratio != std::floor(ratio) || image.height() <= bandHeight) {
        painter.drawImage(at, image);
        return;
    }
    for (int top = 0; top < image.height(); top += bandHeight) {
        const int rows = std::min(bandHeight, image.height() - top);
        const QRectF source(0, top, image.width(), rows);
        const QRectF target(at + QPointF(0, top / ratio), QSizeF(image.width() / ratio, rows / ratio));
        painter.drawImage(target, image, source);
    }
}

} // namespace BandedPainting
