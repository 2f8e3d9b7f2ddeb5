#include <QuorlinCaptureKit/Annotation/AnnotationBlurCache.h>

std::optional<QImage> AnnotationBlurCache::find(quint64 generation, const QRect& frame, double radius) const
{
    if (generation != generation_)
        return std::nullopt;
    const auto it = patches_.constFind(Key { frame, radius });
    if (it == patches_.constEnd())
        return std::nullopt;
    return *it;
}

void AnnotationBlurCache::insert(quint64 generation, const QRect& frame, double radius, const QImage& patch)
{
    if (generation != generation_) {
        patches_.clear();
        generation_ = generation;
    }
    // A drag that resizes a blur region makes a new patch per event: keep the cache small.
    if (patches_.size() >= maximumEntries)
        patches_.clear();
    patches_.insert(Key { frame, radius }, patch);
}
