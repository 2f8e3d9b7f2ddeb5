#pragma once

#include <QImage>
#include <QRectF>
#include <QRgb>

#include <functional>
#include <memory>
#include <vector>

// The loupe's picture, filled without a painter: the rasteriser hands a scaled, clipped picture
// of the loupe's size to worker threads at every move, which costs far more than the arithmetic.
namespace LoupeLens {

// Where a row of a picture is not clear: the pixels [first, end), none when they are equal.
struct Run {
    int first = 0;
    int end = 0;
};

// Where each row of a mask (8-bit alpha) covers anything, and where it covers fully: worked out
// once for a mask that serves many fills, so that a fill neither looks for the round edge in the
// mask nor cuts the pixels it fully covers.
struct Coverage {
    std::vector<Run> covered;
    std::vector<Run> full;
};
Coverage coverageOf(const QImage& mask);

// What fill() does with the pixels of the lens outside the coverage's runs.
enum class Outside {
    cleared,
    // Left as they are: a picture that still holds what lies there (the rim over the lens's edge,
    // the clear corners) from a fill of the same loupe.
    leftAsIs,
};

// Fills `lens` (32-bit premultiplied) with the round loupe: `source` (a 32-bit picture with opaque
// or premultiplied pixels) scaled into `target` (device pixels of the lens) with bilinear
// filtering, pixel centres mapped to pixel centres, `ground` where the target does not reach, all
// cut to the coverage of `mask` (8-bit alpha, the lens's size). `coverage`, when given, is
// coverageOf(mask), or runs within it (then only those pixels are worked out and cut by the
// mask); `outside` says what becomes of the rest.
void fill(QImage& lens, const QImage& mask, const QRectF& target, const QImage& source, QRgb ground,
    const Coverage* coverage = nullptr, Outside outside = Outside::cleared);

// The lens's pixels as fill() works them out (`source` scaled into `target`, `ground` where it
// does not reach), a row at a time and not cut by a mask: for a picture that puts them elsewhere
// than into a picture of the lens's own, such as straight into an opaque window's rows.
class LensRows {
public:
    // A lens `width` pixels wide.
    LensRows(int width, const QRectF& target, const QImage& source, QRgb ground);
    ~LensRows();
    LensRows(const LensRows&) = delete;
    LensRows& operator=(const LensRows&) = delete;

    // The lens anew, as a new LensRows(width, target, source, ground) gives it, keeping the
    // columns' places and weights where the width, the target and the source's size stay the same:
    // a loupe that follows the pointer shows a new part of the display at each frame, the same
    // size in the same place of the lens.
    void reset(int width, const QRectF& target, const QImage& source, QRgb ground);

    // Writes the pixels [first, end) of row `y` to out[0], out[1], ... (within the width).
    void row(int y, QRgb* out, int first, int end);
    // Whether the pixels [first, end) of row `y` are all taken from the source (false when there
    // are none): where the source is opaque, so are they.
    bool fromSource(int y, int first, int end) const;

private:
    struct Rows;
    std::unique_ptr<Rows> rows_;
};

// Cuts `count` pixels of a lens to the mask's pixels `mask` beneath them, as fill() cuts them: a
// pixel the mask covers fully stays, one it does not cover turns clear, the rest fade.
void cut(QRgb* out, const uchar* mask, int count);

// A run of visible pixels in one row of an overlay: [first, end) of row `row`.
struct Span {
    int row = 0;
    int first = 0;
    int end = 0;
};

// The runs of each row of `picture` (32-bit premultiplied) that are not fully clear, split where
// clear pixels lie between them, row by row. A ring or a label covers a small part of its square
// (a ring's rows are clear between its two arcs): worked out once, the spans let a blend skip
// the rest.
std::vector<Span> visibleSpans(const QImage& picture);

// Draws `overlay` (32-bit premultiplied) over `picture` with its top-left corner at `at` (device
// pixels), premultiplied source-over as the raster painter blends, only within `spans` (the
// overlay's visibleSpans), cut to the picture's edges.
void blendOver(QImage& picture, const QImage& overlay, const QPoint& at, const std::vector<Span>& spans);

// Writes to `out` `count` premultiplied pixels of `overlay` drawn over the opaque pixels of
// `beneath`, as blendOver blends: the result is opaque. For a window's picture that shows what
// lies beneath it itself, without a compositing manager's blending. `beneath` may be `out` itself.
void drawOver(QRgb* out, const QRgb* overlay, const QRgb* beneath, int count);

// Premultiplied source-over of `count` pixels of `overlay` onto `out`, as blendOver blends.
void blendRow(QRgb* out, const QRgb* overlay, int count);

// out[x] = from[x] for `count` pixels (the ranges apart).
void copyRow(QRgb* out, const QRgb* from, int count);

// out[x] = line[columns[x]] for `count` pixels: a row of a picture read at other places.
void gather(QRgb* out, const QRgb* line, const int* columns, int count);

// The pixels of `overlay` within `spans`, one span after another in the spans' order.
std::vector<QRgb> packedPixels(const QImage& overlay, const std::vector<Span>& spans);

// blendOver with the overlay's pixels as packedPixels gives them: a ring's few pixels a row come
// from one small array, not from as many rows of a picture of its whole square (at a paint each
// frame, those rows come from memory, not from the processor's caches).
void blendPacked(QImage& picture, const std::vector<QRgb>& pixels, const QPoint& at, const std::vector<Span>& spans);

// The spans of an overlay split by what drawing it with blendOver needs at each pixel: where the
// overlay is opaque, or what lies beneath it is clear (`clearBeneath(x, y)`, in the overlay's
// pixels), the blend gives the overlay's own pixel, and a copy does the same; elsewhere it blends.
// The rim of the loupe is mostly opaque or over the clear corners: worked out once, most of its
// pixels are copied at each paint.
struct SplitSpans {
    std::vector<Span> copied;
    std::vector<Span> blended;
};
SplitSpans splitSpans(
    const QImage& overlay, const std::vector<Span>& spans, const std::function<bool(int x, int y)>& clearBeneath);

// Puts the pixels of `overlay` within `spans` into `picture` with its top-left corner at `at`, as
// they are, cut to the picture's edges: blendOver where splitSpans found a copy the same.
void copyOver(QImage& picture, const QImage& overlay, const QPoint& at, const std::vector<Span>& spans);

// The part `area` of `image` as a picture that shares its pixels (no copy) and keeps them alive;
// `image` must stay unchanged meanwhile.
QImage view(const QImage& image, const QRect& area);

} // namespace LoupeLens
