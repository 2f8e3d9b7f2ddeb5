#include "Thumbnails/SlideThumbnailRenderer.h"

#include "Slides/SlideDeckLoader.h"
#include "Thumbnails/SlideThumbnailRenderSettingsProviding.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Drawing/SlideComposer.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The largest rectangle of the aspect's proportions centred in bounds.
QRectF aspectFit(const QSizeF& aspect, const QRectF& bounds)
{
    if (!(aspect.width() > 0) || !(aspect.height() > 0))
        return bounds;
    const QSizeF fitted = aspect.scaled(bounds.size(), Qt::KeepAspectRatio);
    return QRectF(bounds.center().x() - fitted.width() / 2, bounds.center().y() - fitted.height() / 2, fitted.width(),
        fitted.height());
}

} // namespace

QImage SlideThumbnailRenderer::render(const SlideThumbnailRenderSettingsProviding& settings, int pageIndex,
    const QSize& targetSize, qreal devicePixelRatio)
{
    const qreal ratio = std::isfinite(devicePixelRatio) ? std::clamp(devicePixelRatio, 1.0, 4.0) : 1.0;
    QImage image((QSizeF(targetSize.expandedTo(QSize(1, 1))) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The painter works in points; the pixels follow the ratio.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(QPointF(0, 0), QSizeF(targetSize));
    QRectF inkRect = bounds;
    bool slideDrawn = false;

    SlideDeckLoader* loader = settings.slideDeckLoader();
    if (settings.lectureTheme() == LectureTheme::slideDeck && loader && loader->pageCount() >= 1) {
        // At least twice the thumbnail's size, so it stays sharp scaled into its pixels.
        if (const std::optional<QImage> page = loader->image(pageIndex, QSizeF(targetSize) * std::max(2.0, ratio))) {
            const QSizeF aspect = loader->aspectRatio(pageIndex).value_or(QSizeF(page->size()));
            inkRect = aspectFit(aspect, bounds);
            if (!page->isNull())
                painter.drawImage(inkRect, *page);
            slideDrawn = true;
        }
    }
    if (!slideDrawn) {
        switch (settings.lectureTheme()) {
        case LectureTheme::blackboard:
            painter.fillRect(bounds, QColor::fromRgbF(0.055f, 0.17f, 0.13f));
            break;
        case LectureTheme::whiteboard:
            painter.fillRect(bounds, QColor::fromRgbF(0.975f, 0.97f, 0.94f));
            break;
        case LectureTheme::transparent:
        case LectureTheme::slideDeck:
            break;
        }
    }
    if (BlackboardPagesStore* store = settings.blackboardPagesStore()) {
        const QList<DrawnItem> items
            = pageIndex >= 0 && pageIndex < store->pageCount() ? store->snapshot(pageIndex).items : QList<DrawnItem>();
        if (!items.isEmpty())
            SlideComposer::drawDrawings(items, inkRect, painter);
    }
    painter.end();
    return image;
}

QString SlideThumbnailRenderer::renderSignature(const SlideThumbnailRenderSettingsProviding& settings, int pageIndex)
{
    const SlideDeckLoader* loader = settings.slideDeckLoader();
    const std::optional<QUrl> source = loader ? loader->sourceURL() : std::nullopt;
    QStringList ids;
    if (BlackboardPagesStore* store = settings.blackboardPagesStore();
        store && pageIndex >= 0 && pageIndex < store->pageCount()) {
        for (const DrawnItem& item : store->snapshot(pageIndex).items)
            ids.append(item.id().toString(QUuid::WithoutBraces).toUpper());
    }
    return QStringList { rawValue(settings.lectureTheme()), source ? source->toString() : QStringLiteral("_"),
        QString::number(loader ? loader->pageCount() : 0), QString::number(pageIndex), ids.join(QLatin1Char(',')) }
        .join(QLatin1Char('#'));
}
