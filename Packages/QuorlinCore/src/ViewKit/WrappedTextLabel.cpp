#include "ViewKit/WrappedTextLabel.h"

#include "ViewKit/WrappedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

WrappedText::Style styleOf(const QFont& font, Qt::Alignment alignment)
{
    WrappedText::Style style;
    style.font = font;
    style.alignment = alignment;
    return style;
}

} // namespace

WrappedTextLabel::WrappedTextLabel(QWidget* parent)
    : WrappedTextLabel(QString(), parent)
{
}

WrappedTextLabel::WrappedTextLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedTextLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void WrappedTextLabel::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void WrappedTextLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

QSize WrappedTextLabel::sizeHint() const
{
    // Wide enough for the longest line: measured without a limit, each hard line stays whole.
    const QSizeF whole = WrappedText::measure(text_, styleOf(font(), alignment_), 1e6);
    const int width = int(std::ceil(whole.width()));
    return { width, std::max(textHeight(width), minimumSizeHint().height()) };
}

QSize WrappedTextLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    return { int(std::ceil(metrics.maxWidth())), int(std::ceil(metrics.height())) };
}

int WrappedTextLabel::heightForWidth(int width) const
{
    return std::max(textHeight(width), minimumSizeHint().height());
}

int WrappedTextLabel::textHeight(int width) const
{
    if (text_.isEmpty())
        return 0;
    return int(std::ceil(WrappedText::measure(text_, styleOf(font(), alignment_), std::max(1, width)).height()));
}

bool WrappedTextLabel::showsWholeText() const
{
    const QSizeF laid = WrappedText::measure(text_, styleOf(font(), alignment_), std::max(1, width()));
    return laid.width() <= width() + 0.5 && laid.height() <= height() + 0.5;
}

void WrappedTextLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
}

void WrappedTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    WrappedText::draw(painter, QRectF(rect()), text_, styleOf(font(), alignment_), color_);
}
