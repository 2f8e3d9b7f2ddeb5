#include "Thumbnails/ThumbnailCache.h"

#include "Storage/ImageFileReading.h"
#include "Storage/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <memory>

namespace {

QImage readImage(const QString& path)
{
    // Covers and thumbnails come from folders anyone can write to: only a regular file is read,
    // and the open never waits (QImageReader's own reading allocation limit bounds the decode).
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
    if (!file)
        return {};
    QImageReader reader;
    ImageFileReading::use(reader, *file, path);
    reader.setAutoTransform(true);
    return reader.read();
}

}  // namespace

ThumbnailCache& ThumbnailCache::shared()
{
    static ThumbnailCache* const cache = new ThumbnailCache();
    return *cache;
}

ThumbnailCache::ThumbnailCache(int countLimit, qint64 totalCostLimit, Loader loader)
    : countLimit_(countLimit)
    , totalCostLimit_(totalCostLimit)
    , loader_(loader ? std::move(loader) : Loader(readImage))
{
}

qint64 ThumbnailCache::cost(const QImage& image)
{
    return static_cast<qint64>(image.width()) * image.height() * 4;
}

QImage ThumbnailCache::image(const QString& path)
{
    {
        QMutexLocker lock(&mutex_);
        const auto it = index_.constFind(path);
        if (it != index_.constEnd()) {
            items_.splice(items_.begin(), items_, it.value());
            return it.value()->image;
        }
    }
    // Read without holding the lock: a slow file must not stall other lookups.
    const QImage loaded = loader_(path);
    if (loaded.isNull())
        return {};
    insert(path, loaded);
    return loaded;
}

void ThumbnailCache::insert(const QString& path, const QImage& image)
{
    const qint64 itemCost = cost(image);
    QMutexLocker lock(&mutex_);
    if (const auto it = index_.constFind(path); it != index_.constEnd()) {
        totalCost_ -= it.value()->cost;
        items_.erase(it.value());
        index_.erase(it);
    }
    // An image larger than the whole budget would only push everything else out.
    if (itemCost > totalCostLimit_)
        return;
    items_.push_front(Item{path, image, itemCost});
    index_.insert(path, items_.begin());
    totalCost_ += itemCost;
    evictOverLimits();
}

void ThumbnailCache::evictOverLimits()
{
    while (!items_.empty() && (static_cast<int>(items_.size()) > countLimit_ || totalCost_ > totalCostLimit_)) {
        const Item& oldest = items_.back();
        totalCost_ -= oldest.cost;
        index_.remove(oldest.path);
        items_.pop_back();
    }
}

void ThumbnailCache::invalidate(const QString& path)
{
    QMutexLocker lock(&mutex_);
    const auto it = index_.constFind(path);
    if (it == index_.constEnd())
        return;
    totalCost_ -= it.value()->cost;
    items_.erase(it.value());
    index_.erase(it);
}

void ThumbnailCache::clear()
{
    QMutexLocker lock(&mutex_);
    items_.clear();
    index_.clear();
    totalCost_ = 0;
}

int ThumbnailCache::count() const
{
    QMutexLocker lock(&mutex_);
    return static_cast<int>(items_.size());
}

qint64 ThumbnailCache::totalCost() const
{
    QMutexLocker lock(&mutex_);
    return totalCost_;
}

bool ThumbnailCache::contains(const QString& path) const
{
    QMutexLocker lock(&mutex_);
    return index_.contains(path);
}
