#include "Preferences/Previews/PreviewLabel.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"

#include <QFontMetricsF>
#include <QPainter>

QRectF PreviewLabel::textRect(const QString& text, const QRectF& preview)
{
    const QFontMetricsF metrics(PFont::chalkTitle(16));
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    return QRectF(QPointF(preview.left() + inset, preview.bottom() - inset - size.height()), size);
}

void PreviewLabel::paint(QPainter& painter, const QString& text, const QRectF& preview)
{
    painter.save();
    painter.setFont(PFont::chalkTitle(16));
    painter.setPen(PC::ink3());
    painter.drawText(textRect(text, preview), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}
