#include "Capture/DesktopReconstruction.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The colour between `a` at distance `da` and `b` at distance `db` (both above 0), nearer the
// nearer one.
QRgb between(QRgb a, int da, QRgb b, int db)
{
    const int total = da + db;
    return qRgb((qRed(a) * db + qRed(b) * da) / total, (qGreen(a) * db + qGreen(b) * da) / total,
        (qBlue(a) * db + qBlue(b) * da) / total);
}

QRgb average(QRgb a, QRgb b)
{
    return qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2);
}

// What is known of a pixel of the holes' box.
enum : uint8_t { known = 0, unknown = 1, fromRow = 2 };

} // namespace

void DesktopReconstruction::fillFromSurroundings(QImage& image, const QRegion& holes)
{
    const QRect frame = image.rect();
    const QRegion inside = holes & frame;
    if (inside.isEmpty() || image.depth() != 32)
        return;
    const QRect box = inside.boundingRect();
    const int width = box.width();
    const int height = box.height();
    std::vector<uint8_t> mask(size_t(width) * size_t(height), known);
    const auto at = [&](int x, int y) -> uint8_t& {
        return mask[size_t(y - box.top()) * size_t(width) + size_t(x - box.left())];
    };
    for (const QRect& r : inside) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(&at(r.left(), y), r.width(), unknown);
    }
    // Raw rows: the picture is detached once here, not at every pixel.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto line = [bits, stride](int y) { return reinterpret_cast<QRgb*>(bits + qsizetype(y) * stride); };

    // Along each row: every run of holes from the known pixels left and right of it, written at
    // once (a row reads only pixels that are not holes).
    for (int y = box.top(); y <= box.bottom(); ++y) {
        QRgb* pixels = line(y);
        const uint8_t* row = &at(box.left(), y);
        int x = 0;
        while (x < width) {
            if (row[x] == known) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && row[x] != known)
                ++x;
            const int left = box.left() + start - 1;
            const int right = box.left() + x;
            const bool hasLeft = left >= frame.left();
            const bool hasRight = right <= frame.right();
            if (!hasLeft && !hasRight)
                continue;
            for (int i = start; i < x; ++i) {
                const int px = box.left() + i;
                pixels[px] = !hasLeft ? pixels[right]
                    : !hasRight       ? pixels[left]
                                      : between(pixels[left], px - left, pixels[right], right - px);
                at(px, y) = fromRow;
            }
        }
    }

    // Along each column, found row by row: a run of holes ends at the first known pixel below it
    // (or the box's end), and is then made from the known pixels above and below, averaged with
    // the row's colour where there is one.
    std::vector<int> runStart(size_t(width), -1);
    // Pixels with nothing known along their row or their column (a corner where two edge strips
    // meet): made in a second round from the pixels filled around them. Only small corners are
    // worth that round: past this many the rest stays grey, and the pixels are no longer listed (a
    // picture with nothing known in it would list every one of its millions).
    constexpr qsizetype mostLeftOver = 4096;
    QList<QRect> leftOver;
    bool tooManyLeftOver = false;
    const auto fillColumn = [&](int column, int first, int end) {
        const int x = box.left() + column;
        const int above = first - 1;
        const int below = end;
        const bool hasAbove = above >= frame.top();
        const bool hasBelow = below <= frame.bottom();
        for (int y = first; y < end; ++y) {
            QRgb& pixel = line(y)[x];
            const bool rowKnown = at(x, y) == fromRow;
            if (!hasAbove && !hasBelow) {
                if (!rowKnown) {
                    pixel = unknownGrey;
                    if (leftOver.size() < mostLeftOver)
                        leftOver.append(QRect(x, y, 1, 1));
                    else
                        tooManyLeftOver = true;
                }
                continue;
            }
            const QRgb a = hasAbove ? line(above)[x] : 0;
            const QRgb b = hasBelow ? line(below)[x] : 0;
            const QRgb vertical = !hasAbove ? b : !hasBelow ? a : between(a, y - above, b, below - y);
            pixel = rowKnown ? average(pixel, vertical) : vertical;
        }
    };
    for (int y = box.top(); y <= box.bottom() + 1; ++y) {
        const uint8_t* row = y <= box.bottom() ? &at(box.left(), y) : nullptr;
        for (int column = 0; column < width; ++column) {
            if (row && row[column] != known) {
                if (runStart[size_t(column)] < 0)
                    runStart[size_t(column)] = y;
                continue;
            }
            if (runStart[size_t(column)] >= 0) {
                fillColumn(column, runStart[size_t(column)], y);
                runStart[size_t(column)] = -1;
            }
        }
    }
    if (leftOver.isEmpty() || tooManyLeftOver)
        return;
    QRegion rest;
    for (const QRect& r : leftOver)
        rest += r;
    // Nothing was known at all: the grey stays.
    if (rest == inside)
        return;
    fillFromSurroundings(image, rest);
}
