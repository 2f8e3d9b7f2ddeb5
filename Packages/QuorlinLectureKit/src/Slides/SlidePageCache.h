#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>

// The rendered page images of a deck: at most maxCount entries and maxCost bytes in all (an
// entry costs width × height × 4 of the size it was asked for); the least recently used go first.
// GUI thread only.
class SlidePageCache {
public:
    static constexpr int defaultMaxCount = 50;
    static constexpr qint64 defaultMaxCost = 256LL * 1024 * 1024;

    explicit SlidePageCache(int maxCount = defaultMaxCount, qint64 maxCost = defaultMaxCost);

    // The image under the key (and it becomes the most recently used), or a null image.
    QImage object(const QString& key);
    bool contains(const QString& key) const { return entries_.contains(key); }
    // The largest image whose key starts with `prefix` (the order of use is left alone), or a
    // null image.
    QImage largestWithPrefix(const QString& prefix) const;
    // An entry costing more than maxCost is not kept.
    void insert(const QString& key, const QImage& image, qint64 cost);
    void clear();

    int count() const { return static_cast<int>(entries_.size()); }
    qint64 totalCost() const { return totalCost_; }

private:
    struct Entry {
        QImage image;
        qint64 cost = 0;
        std::list<QString>::iterator position;
    };
    void evict();

    const int maxCount_;
    const qint64 maxCost_;
    qint64 totalCost_ = 0;
    std::list<QString> order_; // most recently used first
    QHash<QString, Entry> entries_;
};
