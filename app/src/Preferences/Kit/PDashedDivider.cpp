#include "Preferences/Kit/PDashedDivider.h"

#include <QPainter>

PDashedDivider::PDashedDivider(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , color_(color)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PDashedDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPen pen(color_, 1.0, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({ 4.0, 4.0 });
    pen.setMiterLimit(10.0);
    painter.setPen(pen);
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}
