#include "Slides/SlideDeckLoader.h"

SlideDeckLoader::SlideDeckLoader(QObject* parent)
    : QObject(parent)
{
}

void SlideDeckLoader::setPageCount(int count)
{
    emit objectWillChange();
    pageCount_ = count;
    emit pageCountChanged(pageCount_);
}

void SlideDeckLoader::setSourceURL(const std::optional<QUrl>& url)
{
    emit objectWillChange();
    sourceURL_ = url;
    emit sourceURLChanged(sourceURL_);
}

std::optional<QSizeF> SlideDeckLoader::aspectRatio(int page) const
{
    if (page < 0 || page >= pageCount_ || page >= pageSizes_.size())
        return std::nullopt;
    const QSizeF size = pageSizes_.at(page);
    if (!(size.width() > 0) || !(size.height() > 0))
        return std::nullopt;
    return size;
}

void SlideDeckLoader::setPageSizes(const QList<QSizeF>& sizes)
{
    emit objectWillChange();
    pageSizes_ = sizes;
    emit pageSizesChanged();
}
