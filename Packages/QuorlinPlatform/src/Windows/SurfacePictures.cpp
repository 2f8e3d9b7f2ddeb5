#include "Windows/SurfacePictures.h"

#include <utility>

QRegion SurfacePictures::takeStale(const QImage& picture, const QRect& whole)
{
    Record* own = nullptr;
    for (Record& known : records_) {
        if (known.bits == picture.constBits() && known.size == picture.size())
            own = &known;
    }
    if (!own) {
        for (Record& known : records_) {
            if (!own && !known.bits)
                own = &known;
        }
        if (!own) {
            // Neither record is this picture's: the pictures are new, and hold nothing yet.
            records_ = {};
            own = &records_[0];
        }
        *own = Record { picture.constBits(), picture.size(), QRegion(whole) };
    }
    return std::exchange(own->stale, QRegion());
}

void SurfacePictures::changedOnlyIn(const QImage& picture, const QRegion& changed, int rectangleLimit)
{
    for (Record& other : records_) {
        if (!other.bits || (other.bits == picture.constBits() && other.size == picture.size()))
            continue;
        other.stale += changed;
        if (rectangleLimit > 0 && other.stale.rectCount() > rectangleLimit)
            other.stale = other.stale.boundingRect();
    }
}
