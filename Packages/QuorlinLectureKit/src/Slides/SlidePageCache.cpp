#include "Slides/SlidePageCache.h"

SlidePageCache::SlidePageCache(int maxCount, qint64 maxCost)
    : maxCount_(maxCount)
    , maxCost_(maxCost)
{
}

QImage SlidePageCache::object(const QString& key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return {};
    order_.splice(order_.begin(), order_, found->position);
    return found->image;
}

QImage SlidePageCache::largestWithPrefix(const QString& prefix) const
{
    QImage best;
    qint64 bestArea = 0;
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        const qint64 area = qint64(it->image.width()) * it->image.height();
        if (area > bestArea) {
            best = it->image;
            bestArea = area;
        }
    }
    return best;
}

void SlidePageCache::insert(const QString& key, const QImage& image, qint64 cost)
{
    if (const auto found = entries_.find(key); found != entries_.end()) {
        totalCost_ -= found->cost;
        order_.erase(found->position);
        entries_.erase(found);
    }
    if (cost > maxCost_)
        return;
    order_.push_front(key);
    entries_.insert(key, Entry { image, cost, order_.begin() });
    totalCost_ += cost;
    evict();
}

void SlidePageCache::evict()
{
    while (!order_.empty() && (static_cast<int>(entries_.size()) > maxCount_ || totalCost_ > maxCost_)) {
        const QString key = order_.back();
        order_.pop_back();
        totalCost_ -= entries_.value(key).cost;
        entries_.remove(key);
    }
}

void SlidePageCache::clear()
{
    entries_.clear();
    order_.clear();
    totalCost_ = 0;
}
