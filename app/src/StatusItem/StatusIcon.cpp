#include "StatusItem/StatusIcon.h"

#include <QuorlinCore/Design/QuorlinBrandIcon.h>

#include <QPainter>
#include <QPixmap>

namespace StatusIcon {

QIcon logo()
{
    QIcon icon;
    for (int size : { 22, 32, 44, 64 })
        icon.addPixmap(QPixmap::fromImage(QuorlinBrandIcon::image(size)));
    return icon;
}

QColor recordingColor(bool paused)
{
    return paused ? QColor(255, 149, 0) : QColor(255, 59, 48);
}

QIcon recording(bool paused)
{
    const QColor color = recordingColor(paused);
    QIcon icon;
    for (int size : { 22, 32, 44, 64 }) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal ring = size / 11.0;
        painter.setPen(QPen(color, ring));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(ring, ring, size - 2 * ring, size - 2 * ring));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const qreal dot = size * 0.27;
        painter.drawEllipse(QPointF(size / 2.0, size / 2.0), dot, dot);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace StatusIcon
