#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <functional>
#include <list>

// Images read from files, kept by path for the thumbnails of the session library and the book
// covers. At most 200 images and 32 MiB (an image costs width × height × 4 bytes); the least
// recently used go first. A file that cannot be read is not remembered, so the next request
// tries again. Every member may be called from any thread.
class ThumbnailCache {
public:
    using Loader = std::function<QImage(const QString& path)>;

    static constexpr int defaultCountLimit = 200;
    static constexpr qint64 defaultTotalCostLimit = 32LL * 1024 * 1024;

    static ThumbnailCache& shared();

    // A private cache (tests); without a loader, images are read with QImageReader.
    explicit ThumbnailCache(int countLimit = defaultCountLimit, qint64 totalCostLimit = defaultTotalCostLimit,
                            Loader loader = {});

    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    // The image of the file, from the cache or read now; a null image when it cannot be read.
    QImage image(const QString& path);
    // Forgets the file's image, so the next request reads the file again.
    void invalidate(const QString& path);
    void clear();

    int count() const;
    qint64 totalCost() const;
    bool contains(const QString& path) const;
    int countLimit() const { return countLimit_; }
    qint64 totalCostLimit() const { return totalCostLimit_; }

    // width × height × 4.
    static qint64 cost(const QImage& image);

private:
    struct Item {
        QString path;
        QImage image;
        qint64 cost = 0;
    };

    void insert(const QString& path, const QImage& image);
    void evictOverLimits();  // with mutex_ held

    const int countLimit_;
    const qint64 totalCostLimit_;
    const Loader loader_;

    mutable QMutex mutex_;
    std::list<Item> items_;  // most recently used first
    QHash<QString, std::list<Item>::iterator> index_;
    qint64 totalCost_ = 0;
};
