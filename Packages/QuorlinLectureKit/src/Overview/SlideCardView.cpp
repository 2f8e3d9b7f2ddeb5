#include "Overview/SlideCardView.h"

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QColor slideCardWhite(qreal alpha)
{
    QColor colour(Qt::white);
    colour.setAlphaF(float(alpha));
    return colour;
}

QFont captionFont(bool isCurrent)
{
    return SystemFont::ofSize(11, isCurrent ? QFont::DemiBold : QFont::Medium);
}

} // namespace

QString SlideCardView::pageNumber(int index)
{
    return QString::number(index + 1).rightJustified(2, u'0');
}

QString SlideCardView::pageWord()
{
    return L::t(QStringLiteral("페이지"), QStringLiteral("Page"));
}

std::pair<QColor, QColor> SlideCardView::placeholderColors(int index)
{
    const int degrees = ((index % 12) * 30 + 360) % 360;
    const qreal hue = degrees / 360.0;
    return { QColor::fromHsvF(float(hue), 0.35f, 0.28f), QColor::fromHsvF(float(hue), 0.4f, 0.18f) };
}

QRectF SlideCardView::thumbnailRect(const QPointF& topLeft, qreal width)
{
    const qreal inner = std::max<qreal>(0, width - 2 * sidePadding);
    return QRectF(topLeft.x() + sidePadding, topLeft.y(), inner, inner * 9 / 16);
}

qreal SlideCardView::height(qreal width)
{
    return thumbnailRect(QPointF(), width).height() + captionSpacing + QFontMetricsF(captionFont(true)).height();
}

void SlideCardView::paint(
    QPainter& painter, const QRectF& rect, int index, bool isCurrent, const QImage& image, bool hovering)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor accent = QuorlinPalette::subToolKeyClick();
    const QRectF thumb = thumbnailRect(rect.topLeft(), rect.width());
    QPainterPath shape;
    shape.addRoundedRect(thumb, cornerRadius, cornerRadius);

    painter.save();
    painter.setClipPath(shape);
    if (!image.isNull()) {
        painter.fillRect(thumb, Qt::black);
        const QSizeF fitted = image.deviceIndependentSize().scaled(thumb.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(thumb.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
    } else {
        const auto [from, to] = placeholderColors(index);
        QLinearGradient gradient(thumb.topLeft(), thumb.bottomRight());
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.fillRect(thumb, gradient);
        // The board decoration: number, word, and two faint lines at the bottom.
        const QFont numberFont = [] {
            QFont font = SystemFont::ofSize(9, QFont::DemiBold);
            font.setStyleHint(QFont::Monospace);
            font.setFamily(QStringLiteral("monospace"));
            return font;
        }();
        const QFont wordFont = SystemFont::ofSize(11, QFont::DemiBold);
        const QFontMetricsF numberMetrics(numberFont);
        painter.setFont(numberFont);
        painter.setPen(slideCardWhite(0.5));
        const QRectF numberRect(thumb.left() + 12, thumb.top() + 10, thumb.width() - 24, numberMetrics.height());
        painter.drawText(numberRect, Qt::AlignLeft | Qt::AlignVCenter, pageNumber(index));
        painter.setFont(wordFont);
        painter.setPen(Qt::white);
        painter.drawText(
            QRectF(thumb.left() + 12, numberRect.bottom() + 8, thumb.width() - 24, QFontMetricsF(wordFont).height()),
            Qt::AlignLeft | Qt::AlignVCenter, pageWord());
        painter.setPen(Qt::NoPen);
        painter.setBrush(slideCardWhite(0.15));
        painter.drawRoundedRect(QRectF(thumb.left() + 12, thumb.bottom() - 12 - 9, 90, 3), 1.5, 1.5);
        painter.setBrush(slideCardWhite(0.1));
        painter.drawRoundedRect(QRectF(thumb.left() + 12, thumb.bottom() - 12 - 3, 60, 3), 1.5, 1.5);
    }
    painter.restore();

    // Border, then the current page's glow.
    painter.setBrush(Qt::NoBrush);
    if (isCurrent) {
        painter.setPen(QPen(accent, 2));
        painter.drawPath(shape);
        QColor glow = accent;
        glow.setAlphaF(0.2f);
        painter.setPen(QPen(glow, 4));
        painter.drawPath(shape);
    } else {
        painter.setPen(QPen(slideCardWhite(hovering ? 0.18 : 0.06), 1));
        painter.drawPath(shape);
    }

    // Caption: number, "·", word, 4 apart, centred under the thumbnail.
    const QFont font = captionFont(isCurrent);
    const QFontMetricsF metrics(font);
    const QStringList parts { pageNumber(index), QStringLiteral("·"), pageWord() };
    qreal total = 0;
    for (const QString& part : parts)
        total += metrics.horizontalAdvance(part);
    total += 4 * (parts.size() - 1);
    const QRectF caption(rect.left(), thumb.bottom() + captionSpacing, rect.width(), metrics.height());
    qreal x = caption.center().x() - std::min(total, caption.width()) / 2;
    painter.setFont(font);
    painter.setPen(isCurrent ? accent : slideCardWhite(0.7));
    for (const QString& part : parts) {
        const qreal width = metrics.horizontalAdvance(part);
        painter.drawText(QRectF(x, caption.top(), width + 1, caption.height()), Qt::AlignLeft | Qt::AlignVCenter, part);
        x += width + 4;
    }
    painter.restore();
}
