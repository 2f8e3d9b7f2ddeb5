#include "CapturePanel/FittedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

FittedText::FittedText(const QString& text, const QFont& font, const QColor& color, qreal minimumScale, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , font_(font)
    , color_(color)
    , minimumScale_(minimumScale)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

void FittedText::setText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void FittedText::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void FittedText::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

QSize FittedText::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
        static_cast<int>(std::ceil(metrics.height())) };
}

QSize FittedText::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

QFont FittedText::fittedFont(const QFont& font, const QString& text, qreal width, qreal minimumScale)
{
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural <= width || natural <= 0)
        return font;
    const qreal scale = std::max(minimumScale, width / natural);
    QFont scaled = font;
    if (font.pixelSize() > 0)
        scaled.setPointSizeF(font.pixelSize() * scale * 72.0 / 96.0);
    else
        scaled.setPointSizeF(font.pointSizeF() * scale);
    return scaled;
}

void FittedText::draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
    const QColor& color, qreal minimumScale, Qt::Alignment alignment)
{
    const QFont fitted = fittedFont(font, text, rect.width(), minimumScale);
    const QString shown = QFontMetricsF(fitted).elidedText(text, Qt::ElideRight, rect.width());
    painter.save();
    painter.setFont(fitted);
    painter.setPen(color);
    painter.drawText(rect, static_cast<int>(alignment) | Qt::TextSingleLine, shown);
    painter.restore();
}

QStringList FittedText::lines(const QFont& font, const QString& text, qreal width, qreal minimumScale)
{
    // Widths grow with the font's size: what fits shrunk is the natural width at the scale.
    if (QFontMetricsF(font).horizontalAdvance(text) * minimumScale <= width)
        return { text };
    // The break nearest the middle gives the two shortest lines.
    qsizetype best = -1;
    for (qsizetype i = text.indexOf(QLatin1Char(' ')); i >= 0; i = text.indexOf(QLatin1Char(' '), i + 1)) {
        if (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2))
            best = i;
    }
    if (best < 0)
        return { text };
    return { text.left(best).trimmed(), text.mid(best + 1).trimmed() };
}

QFont FittedText::linesFont(const QFont& font, const QStringList& lines, qreal width, qreal minimumScale)
{
    QFont smallest = font;
    const auto size = [](const QFont& f) { return f.pixelSize() > 0 ? f.pixelSize() * 72.0 / 96.0 : f.pointSizeF(); };
    for (const QString& line : lines) {
        const QFont candidate = fittedFont(font, line, width, minimumScale);
        if (size(candidate) < size(smallest))
            smallest = candidate;
    }
    return smallest;
}

void FittedText::drawLines(QPainter& painter, const QRectF& rect, const QStringList& lines, const QFont& font,
    const QColor& color, qreal minimumScale, Qt::Alignment alignment)
{
    if (lines.isEmpty())
        return;
    const QFont fitted = linesFont(font, lines, rect.width(), minimumScale);
    const qreal lineHeight = rect.height() / lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF band(rect.left(), rect.top() + i * lineHeight, rect.width(), lineHeight);
        draw(painter, band, lines[i], fitted, color, 1.0, alignment);
    }
}

void FittedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter, QRectF(rect()), text_, font_, color_, minimumScale_, alignment_);
}
