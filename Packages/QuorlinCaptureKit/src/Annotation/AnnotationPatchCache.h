#pragma once

#include <QuorlinCaptureKit/Annotation/AnnotationItem.h>

#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QUuid>

#include <optional>

// Finished items drawn once at the background's resolution, so that flattening lays small
// pictures over the background instead of stroking every path and laying out every string again.
// A patch is one pass of the item drawn alone over transparent pixels, cut to the pixels it
// touched. Laid over the picture with source-over at its offset it gives the very pixels that
// drawing the pass there gives: the rasteriser's coverage of a pixel does not depend on what is
// under it, and blending a colour by a coverage is laying the colour scaled by that coverage
// over the pixel. An arrow keeps a patch per pass for that reason. Blurs and pictures are drawn
// directly (they are blits already), and so are items whose patch would be large.
// A patch is kept until its item changes or leaves the document. Patches are made on one thread;
// laying them over is safe from several threads over disjoint rows.
class AnnotationPatchCache {
public:
    // An item whose patch would be larger than this is drawn directly every time.
    static constexpr qint64 maximumPatchPixels = 2 * 1024 * 1024;
    // Patches beyond this many pixels in all are not kept.
    static constexpr qint64 maximumTotalPixels = 24 * 1024 * 1024;

    // A run of pixels of one row of a patch that are not transparent.
    struct Span {
        int y = 0;
        int x = 0;
        int length = 0;
    };
    // A picture to lay over the image with its top-left pixel at `offset`. `spans` (by row, then
    // column), when there are any, name the only pixels that are not transparent; the outline of
    // a rectangle leaves most of its box untouched.
    struct Layer {
        QPoint offset;
        QImage patch;
        QList<Span> spans;
    };

    // The item's patches in drawing order (none when it draws nothing), made on first use; or
    // nothing when the item is to be drawn directly (blurs, pictures, large items).
    std::optional<QList<Layer>> layers(const AnnotationItem& item);
    // Forgets the patches of items that are not in the list (deleted, undone).
    void keepOnly(const QList<AnnotationItem>& items);
    void clear();

    int size() const { return static_cast<int>(entries_.size()); }
    qint64 totalPixels() const { return totalPixels_; }

    // Lays the layer with source-over, rounding as the painter does, over the part inside `clip`
    // of ARGB32-premultiplied pixels at `bits` (whose rows are `bytesPerLine` apart).
    static void layOver(uchar* bits, qsizetype bytesPerLine, const QRect& clip, const Layer& layer);
    // Whether two items draw the same pixels (exact geometry, colour, width and fill).
    static bool drawsAlike(const AnnotationItem& a, const AnnotationItem& b);

private:
    struct Entry {
        AnnotationItem item;
        // Empty with `direct` set: the item is drawn directly (too large, or reaching its box).
        QList<Layer> layers;
        bool direct = false;
        qint64 pixels = 0;
    };

    static bool cacheable(const AnnotationItem& item);
    static Entry makeEntry(const AnnotationItem& item);
    void remove(const QUuid& id);

    QHash<QUuid, Entry> entries_;
    qint64 totalPixels_ = 0;
};
