#include "Capture/DesktopReconstruction.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// What is known of a pixel of the holes' box and the pixels around it.
enum : uint8_t { known = 0, hole = 1, barrier = 2 };

// A run of holes along a row, from `start` up to `end` (not included).
struct HoleRun {
    int start;
    int end;
};

// The colour of a hole pixel from the known pixels that lend it theirs, each at its distance:
// the nearer, the more it counts (for two pixels on one line, the straight blend between them).
class Blend {
public:
    void add(QRgb colour, int distance)
    {
        const double weight = 1.0 / distance;
        red_ += qRed(colour) * weight;
        green_ += qGreen(colour) * weight;
        blue_ += qBlue(colour) * weight;
        weight_ += weight;
    }
    bool empty() const { return weight_ == 0; }
    QRgb colour() const
    {
        return qRgb(int(red_ / weight_ + 0.5), int(green_ / weight_ + 0.5), int(blue_ / weight_ + 0.5));
    }

private:
    double red_ = 0;
    double green_ = 0;
    double blue_ = 0;
    double weight_ = 0;
};

} // namespace

void DesktopReconstruction::fillFromSurroundings(QImage& image, const QRegion& holes, const QRegion& barriers)
{
    const QRect frame = image.rect();
    const QRegion inside = holes & frame;
    if (inside.isEmpty() || image.depth() != 32)
        return;
    const QRect box = inside.boundingRect();
    // The box and the ring of pixels around it that may lend their colour.
    const QRect around = box.adjusted(-1, -1, 1, 1) & frame;
    const int width = around.width();
    std::vector<uint8_t> mask(size_t(width) * size_t(around.height()), known);
    const auto at = [&](int x, int y) -> uint8_t& {
        return mask[size_t(y - around.top()) * size_t(width) + size_t(x - around.left())];
    };
    for (const QRect& r : (barriers & around) - inside) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(&at(r.left(), y), r.width(), barrier);
    }
    for (const QRect& r : inside) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(&at(r.left(), y), r.width(), hole);
    }
    // A neighbour lends its colour when it lies in the picture and is known.
    const auto lends = [&](int x, int y) { return around.contains(x, y) && at(x, y) == known; };
    // Raw rows: the picture is detached once here, not at every pixel.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto line = [bits, stride](int y) { return reinterpret_cast<QRgb*>(bits + qsizetype(y) * stride); };

    // The runs of holes along each row of the box, left to right.
    std::vector<std::vector<HoleRun>> rowRuns(size_t(box.height()));
    for (int y = box.top(); y <= box.bottom(); ++y) {
        std::vector<HoleRun>& runs = rowRuns[size_t(y - box.top())];
        int x = box.left();
        while (x <= box.right()) {
            if (at(x, y) != hole) {
                ++x;
                continue;
            }
            const int start = x;
            while (x <= box.right() && at(x, y) == hole)
                ++x;
            runs.push_back({ start, x });
        }
    }
    const auto runAt = [&](int x, int y) -> const HoleRun& {
        const std::vector<HoleRun>& runs = rowRuns[size_t(y - box.top())];
        const auto after = std::upper_bound(
            runs.begin(), runs.end(), x, [](int value, const HoleRun& run) { return value < run.start; });
        return *(after - 1);
    };

    // Pixels with nothing known along their row or their column (a corner where two edge strips
    // meet): made in a second round from the pixels filled around them. Only small corners are
    // worth that round: past this many the rest stays grey, and the pixels are no longer listed (a
    // picture with nothing known in it would list every one of its millions).
    constexpr qsizetype mostLeftOver = 4096;
    QList<QRect> leftOver;
    bool tooManyLeftOver = false;
    // Column by column, each run of holes down it; every pixel of the run from the known pixels at
    // the ends of its column run and of its row run. Those are never holes, so nothing written here
    // is read again in this round.
    for (int x = box.left(); x <= box.right(); ++x) {
        int y = box.top();
        while (y <= box.bottom()) {
            if (at(x, y) != hole) {
                ++y;
                continue;
            }
            const int first = y;
            while (y <= box.bottom() && at(x, y) == hole)
                ++y;
            const int above = first - 1;
            const int below = y;
            const bool hasAbove = lends(x, above);
            const bool hasBelow = lends(x, below);
            for (int row = first; row < below; ++row) {
                const HoleRun& run = runAt(x, row);
                const int left = run.start - 1;
                const int right = run.end;
                QRgb* pixels = line(row);
                Blend blend;
                if (hasAbove)
                    blend.add(line(above)[x], row - above);
                if (hasBelow)
                    blend.add(line(below)[x], below - row);
                if (lends(left, row))
                    blend.add(pixels[left], x - left);
                if (lends(right, row))
                    blend.add(pixels[right], right - x);
                if (!blend.empty()) {
                    pixels[x] = blend.colour();
                    continue;
                }
                pixels[x] = unknownGrey;
                if (leftOver.size() < mostLeftOver)
                    leftOver.append(QRect(x, row, 1, 1));
                else
                    tooManyLeftOver = true;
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
    fillFromSurroundings(image, rest, barriers);
}
