#include "Overview/EmptySlideStateCard.h"

#include "Overview/AddPageCard.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

QColor emptyCardWhite(qreal alpha)
{
    QColor colour(Qt::white);
    colour.setAlphaF(float(alpha));
    return colour;
}

QFont emptyTitleFont()
{
    return SystemFont::ofSize(18, QFont::Bold);
}

QFont messageFont()
{
    return SystemFont::ofSize(13);
}

qreal textBlockHeight()
{
    return QFontMetricsF(emptyTitleFont()).height() + 6 + QFontMetricsF(messageFont()).height();
}

} // namespace

QString EmptySlideStateCard::title()
{
    return L::t(QStringLiteral("아직 페이지가 없습니다"), QStringLiteral("No pages yet"));
}

QString EmptySlideStateCard::message()
{
    return L::t(QStringLiteral("첫 페이지를 추가하면 여기서 바로 이동할 수 있습니다."),
        QStringLiteral("Add your first page and jump between them here."));
}

QRectF EmptySlideStateCard::addCardRect(const QRectF& rect)
{
    const qreal inner = std::max<qreal>(0, rect.width() - 2 * padding);
    const qreal width = std::min(inner, addCardMaxWidth);
    const qreal top = rect.top() + padding + textBlockHeight() + 18;
    return QRectF(rect.left() + padding + (inner - width) / 2, top, width, AddPageCard::height(width));
}

qreal EmptySlideStateCard::height(qreal width)
{
    return addCardRect(QRectF(0, 0, width, 0)).bottom() + padding;
}

void EmptySlideStateCard::paint(QPainter& painter, const QRectF& rect, bool addHovering)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(emptyCardWhite(0.04));
    painter.setPen(QPen(emptyCardWhite(0.08), 1));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    const QRectF text = rect.adjusted(padding, padding, -padding, -padding);
    const qreal titleHeight = QFontMetricsF(emptyTitleFont()).height();
    painter.setFont(emptyTitleFont());
    painter.setPen(Qt::white);
    painter.drawText(
        QRectF(text.left(), text.top(), text.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title());
    painter.setFont(messageFont());
    painter.setPen(emptyCardWhite(0.6));
    painter.drawText(
        QRectF(text.left(), text.top() + titleHeight + 6, text.width(), QFontMetricsF(messageFont()).height()),
        Qt::AlignLeft | Qt::AlignVCenter, message());
    painter.restore();
    AddPageCard::paint(painter, addCardRect(rect), addHovering);
}
