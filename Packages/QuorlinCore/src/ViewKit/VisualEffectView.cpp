#include "ViewKit/VisualEffectView.h"

#include <QPainter>

VisualEffectView::VisualEffectView(Material material, QWidget* parent)
    : QWidget(parent)
    , material_(material)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void VisualEffectView::setCornerRadius(qreal radius)
{
    cornerRadius_ = radius;
    update();
}

QColor VisualEffectView::fillColor(Material material)
{
    switch (material) {
    case Material::hudWindow:
        return QColor(22, 22, 26, 224);
    case Material::popover:
        return QColor(36, 36, 40, 235);
    case Material::menu:
        return QColor(30, 30, 34, 240);
    case Material::underWindowBackground:
        return QColor(16, 16, 20, 214);
    }
    return QColor(22, 22, 26, 224);
}

void VisualEffectView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor(material_));
    if (cornerRadius_ > 0)
        painter.drawRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    else
        painter.fillRect(rect(), fillColor(material_));
}
