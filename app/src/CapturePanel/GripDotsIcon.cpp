#include "CapturePanel/GripDotsIcon.h"

#include <QPainter>

#include <algorithm>

void GripDotsIcon::paint(QPainter& painter, const QRectF& canvas, const QColor& color)
{
    const qreal w = canvas.width();
    const qreal h = canvas.height();
    const qreal r = 0.075 * std::min(w, h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const qreal y : { 0.28, 0.5, 0.72 }) {
        for (const qreal x : { 0.38, 0.62 })
            painter.drawEllipse(QPointF(canvas.left() + x * w, canvas.top() + y * h), r, r);
    }
    painter.restore();
}
