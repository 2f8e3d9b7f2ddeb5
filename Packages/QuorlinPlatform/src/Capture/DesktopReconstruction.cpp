#include "Capture/DesktopReconstruction.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// One estimate of a pixel: the sum of the colours it was made of, and whether there is one.
struct Estimate {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool known = false;
};

// The colour between `a` at distance `da` and `b` at distance `db` (both above 0), nearer the
// nearer one.
QRgb between(QRgb a, int da, QRgb b, int db)
{
    const int total = da + db;
    return qRgb((qRed(a) * db + qRed(b) * da) / total, (qGreen(a) * db + qGreen(b) * da) / total,
        (qBlue(a) * db + qBlue(b) * da) / total);
}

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
    // Holes within the box; everything outside it is known.
    std::vector<uint8_t> hole(size_t(width) * size_t(height), 0);
    for (const QRect& r : inside) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(hole.begin() + qsizetype(y - box.top()) * width + (r.left() - box.left()), r.width(), uint8_t(1));
    }
    const auto isHole = [&](int x, int y) {
        return box.contains(x, y) && hole[size_t(y - box.top()) * size_t(width) + size_t(x - box.left())] != 0;
    };
    const auto pixel = [&image](int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; };

    std::vector<Estimate> estimates(hole.size());
    // Along each row: the known pixels left and right of every run of holes.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int x = box.left();
        while (x <= box.right()) {
            if (!isHole(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x <= box.right() && isHole(x, y))
                ++x;
            const bool hasLeft = start > frame.left();
            const bool hasRight = x <= frame.right();
            if (!hasLeft && !hasRight)
                continue;
            const QRgb left = hasLeft ? pixel(start - 1, y) : 0;
            const QRgb right = hasRight ? pixel(x, y) : 0;
            for (int i = start; i < x; ++i) {
                const QRgb value = !hasLeft ? right
                    : !hasRight             ? left
                                            : between(left, i - start + 1, right, x - i);
                Estimate& e = estimates[size_t(y - box.top()) * size_t(width) + size_t(i - box.left())];
                e = { qRed(value), qGreen(value), qBlue(value), true };
            }
        }
    }
    // Along each column, averaged with the row's estimate where there is one.
    for (int x = box.left(); x <= box.right(); ++x) {
        int y = box.top();
        while (y <= box.bottom()) {
            if (!isHole(x, y)) {
                ++y;
                continue;
            }
            const int start = y;
            while (y <= box.bottom() && isHole(x, y))
                ++y;
            const bool hasAbove = start > frame.top();
            const bool hasBelow = y <= frame.bottom();
            for (int j = start; j < y; ++j) {
                Estimate& e = estimates[size_t(j - box.top()) * size_t(width) + size_t(x - box.left())];
                QRgb value = unknownGrey;
                if (hasAbove || hasBelow) {
                    const QRgb above = hasAbove ? pixel(x, start - 1) : 0;
                    const QRgb below = hasBelow ? pixel(x, y) : 0;
                    value = !hasAbove ? below : !hasBelow ? above : between(above, j - start + 1, below, y - j);
                    if (e.known)
                        value = qRgb((e.red + qRed(value)) / 2, (e.green + qGreen(value)) / 2, (e.blue + qBlue(value)) / 2);
                } else if (e.known) {
                    value = qRgb(e.red, e.green, e.blue);
                }
                reinterpret_cast<QRgb*>(image.scanLine(j))[x] = value;
            }
        }
    }
}
