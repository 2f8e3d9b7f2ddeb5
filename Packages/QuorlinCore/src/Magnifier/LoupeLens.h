#pragma once

#include <QImage>
#include <QRectF>
#include <QRgb>

// The loupe's picture, filled without a painter: the rasteriser hands a scaled, clipped picture
// of the loupe's size to worker threads at every move, which costs far more than the arithmetic.
namespace LoupeLens {

// Fills `lens` (32-bit premultiplied) with the round loupe: `source` (a 32-bit picture with opaque
// or premultiplied pixels) scaled into `target` (device pixels of the lens) with bilinear
// filtering, pixel centres mapped to pixel centres, `ground` where the target does not reach, all
// cut to the coverage of `mask` (8-bit alpha, the lens's size).
void fill(QImage& lens, const QImage& mask, const QRectF& target, const QImage& source, QRgb ground);

// The part `area` of `image` as a picture that shares its pixels (no copy); `image` must outlive
// it and stay unchanged meanwhile.
QImage view(const QImage& image, const QRect& area);

} // namespace LoupeLens
