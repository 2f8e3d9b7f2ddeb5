#pragma once

#include <QuorlinCore/Magnifier/LoupeLens.h>

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>

#include <span>
#include <vector>

// The loupe's picture laid over what lies beneath it, straight into an opaque window's picture in
// one pass: the lens's opaque middle is filled in its place, the desktop around the circle is
// copied, and only the pixels that the lens's soft edge, the rim and the label touch are worked
// out apart and blended over the desktop. The same pixels as the loupe's picture composed on its
// own (LoupeLens::fill, the rim's spans copied and blended, the label blended) and then drawn over
// the desktop with LoupeLens::drawOver, without writing the window's pixels twice.
namespace LoupeOverDesktop {

// What the screen shows beneath a window, by the window's device pixels: the rows `rows` of a
// picture of the desktop read at the columns `columns`.
struct Desktop {
    // The picture's rows (none: black).
    const uchar* frame = nullptr;
    qsizetype stride = 0;
    std::vector<int> columns;
    std::vector<int> rows;
    // Whether the columns follow one another: the rows are copied, not gathered.
    bool straight = false;
    // Writes the pixels [first, end) of the window's row `y` to out[0], out[1], ...
    void copy(int y, QRgb* out, int first, int end) const;
};

// Pixels that go over the loupe's picture, blended: the spans of an overlay whose top-left corner
// lies at `at` in the picture, with their pixels packed (LoupeLens::packedPixels).
struct Layer {
    const std::vector<LoupeLens::Span>* spans = nullptr;
    const QRgb* pixels = nullptr;
    QPoint at;
};

// What of the loupe's picture is the same at every frame, worked out once for its pieces, row by
// row: where the lens is worked out and where its mask cuts it, the rim's pixels around the lens
// (and the clear ones between them) as they are, the few rim pixels that go over the lens, and the
// pixels that show anything of the desktop beneath. The rest (the lens's opaque middle, the rim's
// opaque pixels) covers the desktop whatever lies there: it is neither read nor blended over.
class Plan {
public:
    Plan() = default;
    // For a picture of `size` whose lens, `lensSize` pixels cut by `mask` (8-bit alpha, whose runs
    // `coverage` gives: LoupeLens::coverageOf), lies with its top-left corner at `lensAt`, under
    // `rim` (its top-left corner at the picture's) whose visible pixels `rimSpans` splits into the
    // copied and the blended (LoupeLens::splitSpans, copied where the mask leaves the lens clear).
    Plan(const QSize& size, const QPoint& lensAt, const QSize& lensSize, const QImage& mask,
        const LoupeLens::Coverage& coverage, const QImage& rim, const LoupeLens::SplitSpans& rimSpans);

    QSize size() const { return size_; }

private:
    friend void draw(QImage& window, const QPoint& at, const Plan& plan, LoupeLens::LensRows& lens,
        std::span<const Layer> layers, const Desktop& desktop);

    // One row of the picture, in the picture's columns.
    struct Row {
        // Where anything of the loupe lies (none when first >= end).
        int first = 0;
        int end = 0;
        // Where the lens is worked out: its mask's run less the rim's pixels copied at each end.
        int lensFirst = 0;
        int lensEnd = 0;
        // Where the mask cuts the lens: [lensFirst, cutEnd) and [cutAgain, lensEnd).
        int cutEnd = 0;
        int cutAgain = 0;
        // The mask's fully covered run in the lens's columns (as LensRows::fromSource takes it).
        int fullFirst = 0;
        int fullEnd = 0;
        // The still pixels of [first, lensFirst) and then of [lensEnd, end), from stills_.
        size_t stills = 0;
        // The rim's pieces over the lens, and the runs that show the desktop while the lens's full
        // run is opaque: [begin, end) of rimOverLens_ and open_.
        size_t rimBegin = 0;
        size_t rimEnd = 0;
        size_t openBegin = 0;
        size_t openEnd = 0;
    };
    // A run of the rim's pixels over the lens, from rimPixels_.
    struct RimPiece {
        int first = 0;
        int end = 0;
        size_t pixels = 0;
        bool blends = false;
    };

    QSize size_;
    QPoint lensAt_;
    QSize lensSize_;
    QImage mask_;
    std::vector<Row> rows_;
    std::vector<QRgb> stills_;
    std::vector<RimPiece> rimOverLens_;
    std::vector<QRgb> rimPixels_;
    std::vector<LoupeLens::Run> open_;
};

// Fills every pixel of `window` (32-bit): the loupe's picture of `plan` with its top-left corner
// at `at` (device pixels; the window's edges cut it), its lens's pixels from `lens` and `layers`
// over it in their order, over what `desktop` shows beneath the window. The lens's fully covered
// run of a row is taken as opaque where all of its pixels come from the lens's source.
void draw(QImage& window, const QPoint& at, const Plan& plan, LoupeLens::LensRows& lens, std::span<const Layer> layers,
    const Desktop& desktop);

} // namespace LoupeOverDesktop
