#include "Feedback/ToastView.h"

#include "ViewKit/SystemFont.h"

#include <QFontMetrics>
#include <QPainter>

ToastView::ToastView(const QString& message, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , message_(message)
    , accent_(accent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont ToastView::messageFont()
{
    return SystemFont::ofSize(13, QFont::Medium);
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 217));
    painter.drawRoundedRect(r, 10, 10);

    QColor outline = accent_;
    outline.setAlphaF(0.7f);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(r, 10, 10);

    const QFont font = messageFont();
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRectF textRect = QRectF(rect()).adjusted(sideMargin, 0, -sideMargin, 0);
    painter.drawText(textRect, textFlags, message_);
}
