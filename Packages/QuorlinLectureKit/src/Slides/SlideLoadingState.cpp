#include "Slides/SlideLoadingState.h"

#include "Slides/NormalizedSlideSpace.h"
#include "Slides/SlideDeckLoader.h"

#include <QuorlinCore/Localization/L.h>

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace SlideLoadingState {

QString loadingText()
{
    return L::t(QStringLiteral("불러오는 중…"), QStringLiteral("Loading…"));
}

std::optional<QString> loadingDeckName(const SlideDeckLoader* loader)
{
    return loader ? loader->loadingDisplayName() : std::nullopt;
}

void paintLoading(
    QPainter& painter, const QRectF& rect, const QString& deckName, const QColor& ink, const QFont& base)
{
    painter.save();
    QFont title = base;
    title.setPointSizeF(std::clamp(rect.height() / 24, 12.0, 22.0));
    title.setWeight(QFont::DemiBold);
    const qreal titleHeight = QFontMetricsF(title).height();
    QFont name = base;
    name.setPointSizeF(std::max(10.0, title.pointSizeF() * 0.65));
    const QFontMetricsF nameMetrics(name);
    const qreal gap = titleHeight * 0.35;
    const qreal top = rect.center().y() - (titleHeight + gap + nameMetrics.height()) / 2;
    painter.setFont(title);
    painter.setPen(ink);
    painter.drawText(QRectF(rect.left(), top, rect.width(), titleHeight), Qt::AlignCenter | Qt::TextSingleLine,
        loadingText());
    if (!deckName.isEmpty()) {
        QColor faint = ink;
        faint.setAlphaF(ink.alphaF() * 0.6);
        painter.setFont(name);
        painter.setPen(faint);
        painter.drawText(QRectF(rect.left(), top + titleHeight + gap, rect.width(), nameMetrics.height()),
            Qt::AlignCenter | Qt::TextSingleLine,
            nameMetrics.elidedText(deckName, Qt::ElideMiddle, std::max<qreal>(0, rect.width() - 24)));
    }
    painter.restore();
}

QColor pageBackground()
{
    return Qt::white;
}

void paintPendingPage(QPainter& painter, const SlideDeckLoader& loader, int page, const QRectF& rect)
{
    const std::optional<QImage> standIn = loader.standInImage(page);
    std::optional<QSizeF> aspect = loader.aspectRatio(page);
    if (standIn && (!aspect || aspect->isEmpty()))
        aspect = QSizeF(standIn->size());
    const QRectF place = aspect && !aspect->isEmpty() ? NormalizedSlideSpace::aspectFitRect(*aspect, rect) : rect;
    if (standIn) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, *standIn);
        painter.restore();
        return;
    }
    painter.fillRect(place, pageBackground());
}

} // namespace SlideLoadingState
