#include "Overview/AddPageCard.h"

#include "Overview/SlideCardView.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QFontMetricsF>
#include <QPainter>

namespace {

QColor addCardWhite(qreal alpha)
{
    QColor colour(Qt::white);
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

QString AddPageCard::boxText()
{
    return L::t(QStringLiteral("새 페이지"), QStringLiteral("New Page"));
}

QString AddPageCard::caption()
{
    return L::t(QStringLiteral("페이지 추가"), QStringLiteral("Add Page"));
}

qreal AddPageCard::height(qreal width)
{
    return SlideCardView::thumbnailRect(QPointF(), width).height() + SlideCardView::captionSpacing
        + QFontMetricsF(SystemFont::ofSize(11, QFont::Medium)).height();
}

void AddPageCard::paint(QPainter& painter, const QRectF& rect, bool hovering)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = SlideCardView::thumbnailRect(rect.topLeft(), rect.width());
    painter.setPen(Qt::NoPen);
    painter.setBrush(addCardWhite(hovering ? 0.06 : 0.03));
    painter.drawRoundedRect(box, SlideCardView::cornerRadius, SlideCardView::cornerRadius);
    QPen dashes(addCardWhite(hovering ? 0.3 : 0.15), 1);
    dashes.setDashPattern({ 5, 4 });
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(
        box.adjusted(0.5, 0.5, -0.5, -0.5), SlideCardView::cornerRadius, SlideCardView::cornerRadius);

    // Plus over "New Page", 6 apart, centred in the box.
    const QFont textFont = SystemFont::ofSize(11, QFont::Medium);
    const QFontMetricsF metrics(textFont);
    const qreal symbol = SymbolIcon::sizeForFontSize(24);
    const qreal column = symbol + 6 + metrics.height();
    const qreal top = box.center().y() - column / 2;
    SymbolIcon::paint(painter, QStringLiteral("plus"), QRectF(box.center().x() - symbol / 2, top, symbol, symbol),
        addCardWhite(hovering ? 0.75 : 0.5));
    painter.setFont(textFont);
    painter.setPen(addCardWhite(hovering ? 0.8 : 0.5));
    painter.drawText(QRectF(box.left(), top + symbol + 6, box.width(), metrics.height()), Qt::AlignCenter, boxText());

    painter.setPen(addCardWhite(0.4));
    painter.drawText(QRectF(rect.left(), box.bottom() + SlideCardView::captionSpacing, rect.width(), metrics.height()),
        Qt::AlignCenter, caption());
    painter.restore();
}
