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
