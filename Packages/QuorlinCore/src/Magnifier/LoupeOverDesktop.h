#pragma once

#include <QuorlinCore/Magnifier/LoupeLens.h>

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>

#include <functional>
#include <vector>

// The loupe's picture laid over what lies beneath it, straight into an opaque window's picture in
// one pass: the lens's opaque middle is filled in its place, the desktop around the circle is
// copied, and only the pixels that the lens's soft edge, the rim and the label touch are worked
// out apart and blended over the desktop. The same pixels as the loupe's picture composed on its
// own (LoupeLens::fill, the rim's spans copied and blended, the label blended) and then drawn over
// the desktop with LoupeLens::drawOver, without writing the window's pixels twice.
namespace LoupeOverDesktop {

// Pixels that go over the loupe's picture: the spans of an overlay whose top-left corner lies at
// `at` in the picture, with their pixels packed (LoupeLens::packedPixels), copied as they are or
// blended.
struct Layer {
    const std::vector<LoupeLens::Span>* spans = nullptr;
    const QRgb* pixels = nullptr;
    QPoint at;
    bool blends = true;
};

struct Loupe {
    // The loupe's picture, in device pixels.
    QSize size;
    // The lens: `lensSize` pixels of `lens` with their top-left corner at `lensAt` in the picture,
    // cut by `mask` (8-bit alpha), whose runs `coverage` gives (LoupeLens::coverageOf).
    QPoint lensAt;
    QSize lensSize;
    LoupeLens::LensRows* lens = nullptr;
    const QImage* mask = nullptr;
    const LoupeLens::Coverage* coverage = nullptr;
    // What goes over the lens, in this order.
    std::vector<Layer> layers;
};

// Writes the pixels [first, end) of the window's row `y` of what lies beneath it to out[0],
// out[1], ...
using Beneath = std::function<void(int y, QRgb* out, int first, int end)>;

// Fills every pixel of `window` (32-bit): the loupe's picture with its top-left corner at `at`
// (device pixels; the window's edges cut it) over what `beneath` gives. The lens's fully covered
// run of a row is taken as opaque where all of its pixels come from the lens's source.
void draw(QImage& window, const QPoint& at, const Loupe& loupe, const Beneath& beneath);

} // namespace LoupeOverDesktop
