#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <array>

// What each picture of a window surface lacks. A picture shows the window as it was when it was
// last painted: the part that changed since then is painted into it along with what changes now.
class SurfacePictures {
public:
    // What to paint into `picture` besides this frame's change: all of `whole` for a picture not seen
    // before (or of another size), else what changed while it was out. It is taken: the caller
    // paints it now.
    QRegion takeStale(const QImage& picture, const QRect& whole);
    // `changed` went into `picture` alone: the other picture lacks it. A record of more than
    // `rectangleLimit` rectangles (0: any number) becomes the rectangle around them.
    void changedOnlyIn(const QImage& picture, const QRegion& changed, int rectangleLimit = 0);
    void clear() { records_ = {}; }

private:
    struct Record {
        const uchar* bits = nullptr;
        QSize size;
        QRegion stale;
    };
    std::array<Record, 2> records_;
};
