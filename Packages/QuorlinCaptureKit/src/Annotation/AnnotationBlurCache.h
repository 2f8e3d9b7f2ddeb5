#pragma once

#include <QHash>
#include <QImage>
#include <QRect>

#include <optional>

// Blurred patches of one document's background, by (background generation, clipped frame,
// radius), so that a repaint does not blur every region again. A new generation drops the rest.
class AnnotationBlurCache {
public:
    static constexpr int maximumEntries = 64;

    std::optional<QImage> find(quint64 generation, const QRect& frame, double radius) const;
    void insert(quint64 generation, const QRect& frame, double radius, const QImage& patch);
    int size() const { return static_cast<int>(patches_.size()); }

private:
    struct Key {
        QRect frame;
        double radius = 0;
        bool operator==(const Key& other) const { return frame == other.frame && radius == other.radius; }
    };
    friend size_t qHash(const Key& key, size_t seed)
    {
        return qHashMulti(seed, key.frame.x(), key.frame.y(), key.frame.width(), key.frame.height(), key.radius);
    }

    quint64 generation_ = 0;
    QHash<Key, QImage> patches_;
};
