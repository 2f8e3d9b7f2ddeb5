#include "CapturePanel/FocusAreaIcon.h"

#include <QPainter>

#include <algorithm>

FocusAreaIcon::Geometry FocusAreaIcon::geometry(const QSizeF& size)
{
    const qreal s = std::min(size.width(), size.height());
    return { 0.32 * s, 0.08 * s, 0.24 * s };
}

QPainterPath FocusAreaIcon::brackets(const QSizeF& size)
{
    const Geometry g = geometry(size);
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal arm = g.arm;
    const qreal inset = g.inset;
    QPainterPath path;
    path.moveTo(inset, inset + arm);
    path.lineTo(inset, inset);
    path.lineTo(inset + arm, inset);
    path.moveTo(w - inset - arm, inset);
    path.lineTo(w - inset, inset);
    path.lineTo(w - inset, inset + arm);
    path.moveTo(w - inset, h - inset - arm);
    path.lineTo(w - inset, h - inset);
    path.lineTo(w - inset - arm, h - inset);
    path.moveTo(inset + arm, h - inset);
    path.lineTo(inset, h - inset);
    path.lineTo(inset, h - inset - arm);
    return path;
}

void FocusAreaIcon::paint(QPainter& painter, const QRectF& rect, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.setPen(QPen(color, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(brackets(rect.size()));
    const qreal d = geometry(rect.size()).dot;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(rect.width() / 2 - d / 2, rect.height() / 2 - d / 2, d, d));
    painter.restore();
}
