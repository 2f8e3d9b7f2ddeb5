#include "Preferences/Previews/PreviewGrid.h"

#include <QPainter>

QPainterPath PreviewGrid::path(const QSizeF& size)
{
    QPainterPath lines;
    if (size.width() >= 0) {
        for (qreal x = 0; x <= size.width(); x += pitch) {
            lines.moveTo(x, 0);
            lines.lineTo(x, size.height());
        }
    }
    if (size.height() >= 0) {
        for (qreal y = 0; y <= size.height(); y += pitch) {
            lines.moveTo(0, y);
            lines.lineTo(size.width(), y);
        }
    }
    return lines;
}

void PreviewGrid::paint(QPainter& painter, const QSizeF& size)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.04), 1));
    painter.drawPath(path(size));
    painter.restore();
}
