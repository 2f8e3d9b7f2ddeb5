#include "Preferences/ChalkDustOverlay.h"

#include <QPainter>

QVector<ChalkDustOverlay::Speck> ChalkDustOverlay::specks(const QSizeF& size)
{
    QVector<Speck> result;
    if (size.width() <= 0 || size.height() <= 0)
        return result;
    result.reserve(speckCount);
    for (int i = 0; i < speckCount; ++i) {
        const qreal x = size.width() * ((37 * i) % 997) / 997.0;
        const qreal y = size.height() * ((83 * i) % 991) / 991.0;
        result.append({ QPointF(x, y), 0.012 + ((13 * i) % 9) / 1000.0 });
    }
    return result;
}

void ChalkDustOverlay::paint(QPainter& painter, const QSize& size, qreal opacity)
{
    if (size.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (cachedSize_ != size || cachedRatio_ != ratio) {
        cached_ = QPixmap(size * ratio);
        cached_.setDevicePixelRatio(ratio);
        cached_.fill(Qt::transparent);
        QPainter dust(&cached_);
        dust.setRenderHint(QPainter::Antialiasing);
        dust.setPen(Qt::NoPen);
        for (const Speck& speck : specks(QSizeF(size))) {
            dust.setBrush(QColor::fromRgbF(1, 1, 1, float(speck.opacity)));
            dust.drawEllipse(QRectF(speck.origin, QSizeF(1, 1)));
        }
        cachedSize_ = size;
        cachedRatio_ = ratio;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawPixmap(0, 0, cached_);
    painter.restore();
}
