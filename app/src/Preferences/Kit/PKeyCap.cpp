#include "Preferences/Kit/PKeyCap.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
QFont capLabelFont()
{
    return PFont::system(11, QFont::DemiBold, true);
}
} // namespace

PKeyCap::PKeyCap(const QString& label, QWidget* parent)
    : QWidget(parent)
    , label_(label)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PKeyCap::sizeHint() const
{
    const QFontMetrics metrics(capLabelFont());
    // One more pixel below for the cap's shadow.
    return QSize(std::max(22, metrics.horizontalAdvance(label_) + 16), metrics.height() + 6 + 1);
}

void PKeyCap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cap = QRectF(rect()).adjusted(0, 0, 0, -1);
    PPaint::fillRounded(painter, cap.translated(0, 1), 6, QColor(0, 0, 0, 61));
    QLinearGradient fill(cap.topLeft(), cap.bottomLeft());
    fill.setColorAt(0, PC::slate700());
    fill.setColorAt(1, PC::bgUp());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(cap, 6, 6);
    PPaint::strokeInside(painter, cap, 6, PC::lineSoft(), 1);
    painter.setFont(capLabelFont());
    painter.setPen(PC::ink2());
    painter.drawText(cap, Qt::AlignCenter, label_);
}
