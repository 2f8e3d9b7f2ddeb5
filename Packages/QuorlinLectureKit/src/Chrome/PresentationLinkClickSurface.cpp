#include "Chrome/PresentationLinkClickSurface.h"

#include "Slides/SlideDeckLoader.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Desktop/DesktopService.h>

#include <QMouseEvent>

PresentationLinkClickSurface::PresentationLinkClickSurface(SlideDeckLoader* slideDeckLoader, int pageIndex, QWidget* parent)
    : QWidget(parent)
    , loader_(slideDeckLoader)
    , pageIndex_(pageIndex)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    if (loader_) {
        connect(loader_, &SlideDeckLoader::pageCountChanged, this, &PresentationLinkClickSurface::refreshMask);
        connect(loader_, &SlideDeckLoader::pageImageReady, this, &PresentationLinkClickSurface::refreshMask);
        connect(loader_, &SlideDeckLoader::sourceURLChanged, this, &PresentationLinkClickSurface::refreshMask);
    }
    refreshMask();
}

void PresentationLinkClickSurface::setPageIndex(int index)
{
    pageIndex_ = index;
    refreshMask();
}

QRectF PresentationLinkClickSurface::pageRect() const
{
    if (!loader_ || width() <= 1 || height() <= 1)
        return {};
    const std::optional<QSizeF> aspect = loader_->aspectRatio(pageIndex_);
    if (!aspect || !(aspect->width() > 0) || !(aspect->height() > 0))
        return {};
    const QSizeF fitted = aspect->scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

std::optional<QUrl> PresentationLinkClickSurface::linkAt(const QPointF& point) const
{
    const QRectF page = pageRect();
    if (page.isEmpty() || !page.contains(point))
        return std::nullopt;
    // Link areas are measured upwards from the page's bottom edge; widgets grow downwards.
    const QPointF normalized((point.x() - page.left()) / page.width(), (page.bottom() - point.y()) / page.height());
    return loader_->linkURL(pageIndex_, normalized);
}

QRegion PresentationLinkClickSurface::clickableRegion() const
{
    const QRectF page = pageRect();
    if (page.isEmpty())
        return {};
    QRegion region;
    for (const QRectF& area : loader_->linkAreas(pageIndex_)) {
        const QRectF shown(page.left() + area.left() * page.width(), page.bottom() - area.bottom() * page.height(),
            area.width() * page.width(), area.height() * page.height());
        // The letterbox beside the page never opens anything.
        region += shown.intersected(page).toAlignedRect();
    }
    return region;
}

void PresentationLinkClickSurface::refreshMask()
{
    const QRegion region = clickableRegion();
    setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
}

void PresentationLinkClickSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshMask();
}

void PresentationLinkClickSurface::mousePressEvent(QMouseEvent* event)
{
    const std::optional<QUrl> url = linkAt(event->position());
    if (!url) {
        event->ignore();
        return;
    }
    openLink(*url);
    event->accept();
}

bool PresentationLinkClickSurface::openLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")) {
        quorlinLog(QStringLiteral("Quorlin: PresentationLinkClickSurface refused link scheme=%1").arg(scheme));
        return false;
    }
    return DesktopService::shared().openUrl(url);
}
