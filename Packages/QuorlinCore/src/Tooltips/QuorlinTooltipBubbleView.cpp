#include "Tooltips/QuorlinTooltipBubbleView.h"

#include "ViewKit/SystemFont.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QuorlinTooltipBubbleView::QuorlinTooltipBubbleView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont QuorlinTooltipBubbleView::font()
{
    return SystemFont::ofSize(11, QFont::Medium);
}

WrappedText::Style QuorlinTooltipBubbleView::textStyle()
{
    return {font(), 0, Qt::AlignHCenter, 0};
}

void QuorlinTooltipBubbleView::setText(const QString& text)
{
    text_ = text;
    update();
}

QSizeF QuorlinTooltipBubbleView::preferredSize(const QString& text, qreal maxWidth)
{
    const qreal m = std::isfinite(maxWidth) ? maxWidth : 180;
    const QSizeF measured = WrappedText::measure(text, textStyle(), std::max<qreal>(m - 20, 60));
    const qreal width = std::isfinite(measured.width()) ? std::ceil(measured.width()) + 32 : 152;
    const qreal height = std::isfinite(measured.height()) ? std::ceil(measured.height()) + 10 : 24;
    return {std::max<qreal>(std::min(width, m), 72), std::max<qreal>(height, 22)};
}

void QuorlinTooltipBubbleView::updateTextFieldFrame()
{
    const QRectF bounds(rect());
    if (bounds.width() > 0 && bounds.height() > 0)
        textFieldFrame_ = bounds.adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);
    else
        textFieldFrame_ = QRectF();
}

void QuorlinTooltipBubbleView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateTextFieldFrame();
}

void QuorlinTooltipBubbleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
    painter.setBrush(QColor(0, 0, 0, 209));
    painter.drawRoundedRect(bubble, 11, 11);

    if (textFieldFrame_.isEmpty())
        return;
    WrappedText::Style style = textStyle();
    style.maxLines = maxLines;
    // The text block is centred vertically in its frame, as a label centres its lines.
    const qreal textHeight
        = std::min(WrappedText::measure(text_, style, textFieldFrame_.width()).height(), textFieldFrame_.height());
    QRectF target = textFieldFrame_;
    target.setTop(textFieldFrame_.top() + (textFieldFrame_.height() - textHeight) / 2);
    painter.save();
    painter.setClipRect(textFieldFrame_);
    WrappedText::draw(painter, target, text_, style, QColor(255, 255, 255, 242));
    painter.restore();
}
