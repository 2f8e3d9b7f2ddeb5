#include "ScrollCapture/ScrollStepMatch.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

struct ScrollStepMatch::Profile {
    int width = 0;
    int height = 0;
    int blockWidth = 1;
    int blocks = 0;
    // Per row: the colour sums of its column blocks, their total, and whether the row shows
    // anything (its blocks are not all alike).
    std::vector<int> sums;
    std::vector<qint64> totals;
    std::vector<quint8> informative;

    const int* row(int y) const { return sums.data() + std::size_t(y) * std::size_t(blocks); }
};

namespace {

using Profile = ScrollStepMatch::Profile;

// A pixel's weight in a block sum: the channels weighed apart, so that two colours of equal
// brightness still differ.
inline int weightOf(QRgb pixel)
{
    return 3 * qRed(pixel) + 5 * qGreen(pixel) + 2 * qBlue(pixel);
}

// Block sums may differ by this much per column of the block (a tenth of a grey level's worth of
// weight is far below any drawn difference; a grab of the same pixels gives 0).
constexpr int columnTolerance = 20;
// A row whose block means spread less than this is one flat colour.
constexpr int flatSpread = 60;

bool sameRow(const Profile& a, int ya, const Profile& b, int yb)
{
    const qint64 totalTolerance = qint64(columnTolerance) * a.width;
    if (std::llabs(a.totals[std::size_t(ya)] - b.totals[std::size_t(yb)]) > totalTolerance)
        return false;
    if (!a.informative[std::size_t(ya)] && !b.informative[std::size_t(yb)])
        return true;
    const int* ra = a.row(ya);
    const int* rb = b.row(yb);
    const int tolerance = columnTolerance * a.blockWidth;
    for (int i = 0; i < a.blocks; ++i) {
        if (std::abs(ra[i] - rb[i]) > tolerance)
            return false;
    }
    return true;
}

// How the rows of `previous` from `from` to `to` (exclusive) agree with the rows `delta` higher in
// `next`: the rows that differ, and the rows that tell anything (either shows something, or
// they differ). Gives up (differing above the limit) once more rows differ than a match allows.
struct Agreement {
    int differing = 0;
    int evidence = 0;
    bool passes() const
    {
        return evidence >= ScrollStepMatch::minimumEvidenceRows && differing * 8 <= evidence;
    }
};

Agreement agreement(const Profile& p, const Profile& n, int delta, int from, int to,
    const std::vector<int>& anchors)
{
    Agreement result;
    const int rows = to - from;
    // A quick look at a few rows that show something: a wrong shift fails on most of them.
    const auto first = std::lower_bound(anchors.begin(), anchors.end(), from);
    const auto last = std::lower_bound(anchors.begin(), anchors.end(), to);
    const auto count = last - first;
    if (count > 0) {
        const std::ptrdiff_t stride = std::max<std::ptrdiff_t>(1, count / 24);
        int looked = 0;
        int missed = 0;
        for (auto it = first; it < last; it += stride) {
            ++looked;
            if (!sameRow(p, *it, n, *it - delta))
                ++missed;
            if (missed * 4 > looked + 2) {
                result.differing = rows + 1;
                return result;
            }
        }
    }
    for (int y = from; y < to; ++y) {
        const bool same = sameRow(p, y, n, y - delta);
        if (!same) {
            ++result.differing;
            ++result.evidence;
            if (result.differing * 8 > rows) {
                result.differing = rows + 1;
                return result;
            }
        } else if (p.informative[std::size_t(y)] || n.informative[std::size_t(y - delta)]) {
            ++result.evidence;
        }
    }
    return result;
}

QImage asRgb32Format(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    default:
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
}

} // namespace

std::shared_ptr<const ScrollStepMatch::Profile> ScrollStepMatch::profile(const QImage& source)
{
    auto result = std::make_shared<Profile>();
    const QImage image = asRgb32Format(source);
    if (image.isNull())
        return result;
    Profile& p = *result;
    p.width = image.width();
    p.height = image.height();
    // About 256 blocks a row, at least 2 columns each: a glyph's stroke changes its block's sum.
    p.blockWidth = std::max(2, (p.width + 255) / 256);
    p.blocks = (p.width + p.blockWidth - 1) / p.blockWidth;
    p.sums.assign(std::size_t(p.blocks) * std::size_t(p.height), 0);
    p.totals.assign(std::size_t(p.height), 0);
    p.informative.assign(std::size_t(p.height), 0);
    for (int y = 0; y < p.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int* out = p.sums.data() + std::size_t(y) * std::size_t(p.blocks);
        qint64 total = 0;
        int lowest = std::numeric_limits<int>::max();
        int highest = std::numeric_limits<int>::min();
        for (int b = 0; b < p.blocks; ++b) {
            const int x0 = b * p.blockWidth;
            const int x1 = std::min(x0 + p.blockWidth, p.width);
            int sum = 0;
            for (int x = x0; x < x1; ++x)
                sum += weightOf(line[x]);
            out[b] = sum;
            total += sum;
            const int mean = sum / (x1 - x0);
            lowest = std::min(lowest, mean);
            highest = std::max(highest, mean);
        }
        p.totals[std::size_t(y)] = total;
        p.informative[std::size_t(y)] = quint8(highest - lowest > flatSpread);
    }
    return result;
}

ScrollStepMatch ScrollStepMatch::measure(const QImage& previous, const QImage& next)
{
    return measure(*profile(previous), *profile(next));
}

ScrollStepMatch ScrollStepMatch::measure(const Profile& p, const Profile& n)
{
    ScrollStepMatch result;
    if (p.height == 0 || p.width != n.width || p.height != n.height)
        return result; // noOverlap: grabs of different sizes are not one page
    const int h = p.height;
    // Rows that stayed at the top and the bottom, each at most 30 % of the grab.
    const int limit = h * 3 / 10;
    int header = 0;
    while (header < limit && sameRow(p, header, n, header))
        ++header;
    int footer = 0;
    while (footer < limit && sameRow(p, h - 1 - footer, n, h - 1 - footer))
        ++footer;
    result.header = header;
    result.footer = footer;
    const int top = header;
    const int bottom = h - footer;
    const int band = bottom - top;
    std::vector<int> anchors;
    for (int y = top; y < bottom; ++y) {
        if (p.informative[std::size_t(y)])
            anchors.push_back(y);
    }
    // Nothing moved, or too little is left between the fixed rows to be a scrolled page.
    if (band < 2 * minimumOverlapRows) {
        result.kind = Kind::unchanged;
        return result;
    }
    if (const Agreement still = agreement(p, n, 0, top, bottom, anchors); still.differing == 0 || still.passes()) {
        result.kind = Kind::unchanged;
        return result;
    }

    struct Fit {
        int delta;
        int differing;
    };
    std::vector<Fit> fits;
    // A shift over which the rows agree but show too little (flat colour) to tell.
    bool blankFit = false;
    const int reach = band - minimumOverlapRows;
    for (int delta = -reach; delta <= reach; ++delta) {
        if (delta == 0)
            continue;
        // Rows of `previous` that are still on `next`, `delta` rows higher.
        const int from = top + std::max(delta, 0);
        const int to = bottom + std::min(delta, 0);
        const Agreement a = agreement(p, n, delta, from, to, anchors);
        if (a.passes())
            fits.push_back({ delta, a.differing });
        else if (a.differing == 0)
            blankFit = true;
    }
    if (fits.empty()) {
        result.kind = blankFit ? Kind::ambiguous : Kind::noOverlap;
        return result;
    }
    const auto [lowest, highest] = std::minmax_element(
        fits.begin(), fits.end(), [](const Fit& a, const Fit& b) { return a.delta < b.delta; });
    // Neighbouring shifts can both fit over soft edges; shifts further apart are two readings.
    if (highest->delta - lowest->delta > 2) {
        result.kind = Kind::ambiguous;
        return result;
    }
    const Fit best = *std::min_element(fits.begin(), fits.end(), [](const Fit& a, const Fit& b) {
        return a.differing != b.differing ? a.differing < b.differing : std::abs(a.delta) < std::abs(b.delta);
    });
    result.delta = best.delta;
    result.kind = best.delta > 0 ? Kind::moved : Kind::movedBack;
    return result;
}
