#include "Magnifier/LoupeLens.h"

#include <QuorlinPlatform/Platform/PixelLoops.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define QUORLIN_EIGHT_COLUMN_PATH 1
#endif

namespace {

// Two premultiplied pixels mixed, `weight` (0...256) of the second.
inline QRgb mixPixels(QRgb a, QRgb b, uint weight)
{
    const uint inverse = 256 - weight;
    const uint redBlue = ((a & 0xff00ff) * inverse + (b & 0xff00ff) * weight) >> 8;
    const uint alphaGreen = (((a >> 8) & 0xff00ff) * inverse + ((b >> 8) & 0xff00ff) * weight) >> 8;
    return QRgb((redBlue & 0xff00ff) | ((alphaGreen & 0xff00ff) << 8));
}

// The loops over runs of pixels below are built twice, for processors with 256-bit vectors and
// for any other; the loader picks one. The same arithmetic either way, twice the pixels a step.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define QUORLIN_WIDE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUORLIN_WIDE_VECTOR_CLONES
#endif

// mixPixels over runs of pixels, one channel at a time: each channel's sum stays below 2^16, so
// the compiler can work on 16-bit lanes, several pixels at a time, to the same result.
QUORLIN_WIDE_VECTOR_CLONES QUORLIN_UNCHECKED_PIXEL_LOOP void mixRows(
    QRgb* out, const QRgb* upper, const QRgb* lower, int count, uint weight)
{
    auto* __restrict to = reinterpret_cast<uchar*>(out);
    const auto* __restrict a = reinterpret_cast<const uchar*>(upper);
    const auto* __restrict b = reinterpret_cast<const uchar*>(lower);
    const auto inverse = quint16(256 - weight);
    const auto share = quint16(weight);
    for (int i = 0, bytes = count * 4; i < bytes; ++i)
        to[i] = uchar(quint16(quint16(a[i] * inverse) + quint16(b[i] * share)) >> 8);
}

// A pixel's alpha. Written here, not taken from Qt: a loop that goes unchecked in the sanitizer
// tree has its helpers inlined only when they go unchecked too.
QUORLIN_UNCHECKED_PIXEL_LOOP inline uint alphaOf(QRgb pixel)
{
    return pixel >> 24;
}

// x * alpha / 255 for each channel of a premultiplied pixel, rounded as the raster painter does.
QUORLIN_UNCHECKED_PIXEL_LOOP inline QRgb byteMultiply(QRgb x, uint alpha)
{
    uint t = (x & 0xff00ff) * alpha;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * alpha;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// mixRows with a weight per channel of each pixel.
QUORLIN_WIDE_VECTOR_CLONES QUORLIN_UNCHECKED_PIXEL_LOOP void mixColumns(
    QRgb* out, const QRgb* left, const QRgb* right, const quint16* shares, int count)
{
    auto* __restrict to = reinterpret_cast<uchar*>(out);
    const auto* __restrict a = reinterpret_cast<const uchar*>(left);
    const auto* __restrict b = reinterpret_cast<const uchar*>(right);
    const quint16* __restrict share = shares;
    for (int i = 0, bytes = count * 4; i < bytes; ++i)
        to[i] = uchar(quint16(quint16(a[i] * quint16(256 - share[i])) + quint16(b[i] * share[i])) >> 8);
}

// Premultiplied source-over of a run of pixels: each result is the overlay's pixel plus what lies
// beneath times the rest of its alpha. An opaque overlay pixel takes its own place (the product is
// zero then), so the loop needs no branch and runs several pixels at a time.
QUORLIN_WIDE_VECTOR_CLONES QUORLIN_UNCHECKED_PIXEL_LOOP void blendRun(
    QRgb* __restrict out, const QRgb* __restrict overlay, int count)
{
    for (int x = 0; x < count; ++x) {
        const QRgb source = overlay[x];
        out[x] = source + byteMultiply(out[x], 255 - alphaOf(source));
    }
}

struct Column {
    int x0 = 0;
    int x1 = 0;
    uint weight = 0;
};

// The two source pixels of each column [first, end) of a row.
QUORLIN_UNCHECKED_PIXEL_LOOP
void gatherColumns(const QRgb* pixels, const Column* columns, QRgb* left, QRgb* right, int first, int end)
{
    for (int x = first; x < end; ++x) {
        left[x] = pixels[columns[x].x0];
        right[x] = pixels[columns[x].x1];
    }
}

#ifdef QUORLIN_EIGHT_COLUMN_PATH
// Columns mixed eight at a time on processors with 256-bit vectors. Magnified, eight neighbouring
// columns take their two source pixels each from at most eight neighbouring source pixels: one
// load brings those, two permutes put each column's pair in place (where the scalar loop reads
// sixteen pixels one by one and stores them to read them back), and the pairs are mixed with
// each column's weight as mixColumns mixes them, to the same bytes.
struct EightColumns {
    // For each group of eight columns from the first: the first of the source pixels loaded (none
    // where the group's pixels lie further apart, or the source row is shorter than eight).
    std::vector<int> loadedFrom;
    // Each column's two pixels among the loaded ones.
    std::vector<std::int32_t> left;
    std::vector<std::int32_t> right;
    // The columns' weights per channel, in the order the 16-bit halves of the eight pixels take
    // them: pixels 0, 1, 4, 5 and 2, 3, 6, 7.
    std::vector<quint16> lowShares;
    std::vector<quint16> highShares;
    // The columns the groups leave to the scalar loop: [first, end) pairs.
    std::vector<std::pair<int, int>> rest;
};

bool hasWideVectors()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

EightColumns planEightColumns(const std::vector<Column>& columns, int first, int end, int sourceWidth)
{
    EightColumns plan;
    const auto leaveToScalar = [&plan](int from, int to) {
        if (from >= to)
            return;
        if (!plan.rest.empty() && plan.rest.back().second == from)
            plan.rest.back().second = to;
        else
            plan.rest.emplace_back(from, to);
    };
    int x = first;
    for (; x + 8 <= end; x += 8) {
        int from = -1;
        if (sourceWidth >= 8) {
            from = std::min(columns[size_t(x)].x0, sourceWidth - 8);
            for (int i = 0; i < 8; ++i) {
                const Column& column = columns[size_t(x + i)];
                if (column.x0 < from || column.x1 > from + 7)
                    from = -1;
            }
        }
        plan.loadedFrom.push_back(from);
        for (int i = 0; i < 8; ++i) {
            const Column& column = columns[size_t(x + i)];
            plan.left.push_back(from < 0 ? 0 : column.x0 - from);
            plan.right.push_back(from < 0 ? 0 : column.x1 - from);
        }
        for (const int pixel : { 0, 1, 4, 5 }) {
            for (int channel = 0; channel < 4; ++channel)
                plan.lowShares.push_back(quint16(columns[size_t(x + pixel)].weight));
        }
        for (const int pixel : { 2, 3, 6, 7 }) {
            for (int channel = 0; channel < 4; ++channel)
                plan.highShares.push_back(quint16(columns[size_t(x + pixel)].weight));
        }
        if (from < 0)
            leaveToScalar(x, x + 8);
    }
    leaveToScalar(x, end);
    return plan;
}

// The groups of `plan` of the source row `pixels`, mixed into out[first], out[first + 1], ...
__attribute__((target("avx2"))) QUORLIN_UNCHECKED_PIXEL_LOOP void mixEightColumns(
    const QRgb* pixels, const EightColumns& plan, QRgb* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i whole = _mm256_set1_epi16(256);
    for (size_t group = 0; group < plan.loadedFrom.size(); ++group) {
        const int from = plan.loadedFrom[group];
        if (from < 0)
            continue;
        const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + from));
        const __m256i left = _mm256_permutevar8x32_epi32(
            loaded, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.left.data() + group * 8)));
        const __m256i right = _mm256_permutevar8x32_epi32(
            loaded, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.right.data() + group * 8)));
        const __m256i lowShare
            = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.lowShares.data() + group * 16));
        const __m256i highShare
            = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.highShares.data() + group * 16));
        const __m256i low = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(left, zero), _mm256_sub_epi16(whole, lowShare)),
                _mm256_mullo_epi16(_mm256_unpacklo_epi8(right, zero), lowShare)),
            8);
        const __m256i high = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(left, zero), _mm256_sub_epi16(whole, highShare)),
                _mm256_mullo_epi16(_mm256_unpackhi_epi8(right, zero), highShare)),
            8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + group * 8), _mm256_packus_epi16(low, high));
    }
}
#endif

// Source rows mixed across (the first pass of the bilinear filter) for the lens's columns. A
// magnified source row serves several lens rows in turn, so the last two are kept. The two source
// pixels of each column are gathered first, then mixed one channel at a time with each column's
// weight, as mixRows does: the same result as mixPixels, several pixels at a time.
class MixedRows {
public:
    MixedRows(const QImage& source, const std::vector<Column>& columns, int first, int end)
        : source_(source)
        , columns_(columns)
        , first_(first)
        , end_(std::max(first, end))
        , left_(columns.size())
        , right_(columns.size())
        , shares_(columns.size() * 4)
    {
        for (Slot& slot : slots_)
            slot.pixels.resize(columns.size());
        for (int x = first_; x < end_; ++x) {
            for (int channel = 0; channel < 4; ++channel)
                shares_[size_t(x) * 4 + size_t(channel)] = quint16(columns[size_t(x)].weight);
        }
#ifdef QUORLIN_EIGHT_COLUMN_PATH
        if (hasWideVectors() && !source.isNull())
            eight_ = planEightColumns(columns, first_, end_, source.width());
#endif
    }

    // Forgets the rows mixed: the source's pixels changed.
    void forget()
    {
        for (Slot& slot : slots_)
            slot.row = -1;
    }

    // The mixed row `row`, keeping the one of `keep` if it is held.
    const QRgb* row(int row, int keep)
    {
        for (const Slot& slot : slots_) {
            if (slot.row == row)
                return slot.pixels.data();
        }
        Slot& slot = slots_[0].row == keep ? slots_[1] : slots_[0];
        slot.row = row;
        const auto* pixels = reinterpret_cast<const QRgb*>(source_.constScanLine(row));
        // The next row's pixels are asked for now: a picture drawn once a display frame finds its
        // source in memory, not in the caches, and short rows far apart leave the processor no
        // run to guess the next one from.
        if (first_ < end_ && row + 1 < source_.height()) {
            const auto* next = reinterpret_cast<const char*>(source_.constScanLine(row + 1));
            const char* from = next + qsizetype(columns_[size_t(first_)].x0) * 4;
            const char* to = next + qsizetype(columns_[size_t(end_ - 1)].x1) * 4;
            for (const char* line = from; line <= to; line += 64)
                __builtin_prefetch(line);
            __builtin_prefetch(to);
        }
#ifdef QUORLIN_EIGHT_COLUMN_PATH
        if (eight_) {
            mixEightColumns(pixels, *eight_, slot.pixels.data() + first_);
            for (const auto& [from, to] : eight_->rest)
                mixScalar(pixels, slot, from, to);
            return slot.pixels.data();
        }
#endif
        mixScalar(pixels, slot, first_, end_);
        return slot.pixels.data();
    }

private:
    struct Slot {
        int row = -1;
        std::vector<QRgb> pixels;
    };
    // The columns [first, end) of the source row `pixels` mixed into the slot, one by one.
    void mixScalar(const QRgb* pixels, Slot& slot, int first, int end)
    {
        gatherColumns(pixels, columns_.data(), left_.data(), right_.data(), first, end);
        mixColumns(slot.pixels.data() + first, left_.data() + first, right_.data() + first,
            shares_.data() + size_t(first) * 4, end - first);
    }

    const QImage& source_;
    const std::vector<Column>& columns_;
    int first_;
    int end_;
    std::vector<QRgb> left_;
    std::vector<QRgb> right_;
    // Each column's weight, once per channel.
    std::vector<quint16> shares_;
    Slot slots_[2];
#ifdef QUORLIN_EIGHT_COLUMN_PATH
    std::optional<EightColumns> eight_;
#endif
};

// Each column's two source pixels and weight, and the run of the columns whose centres lie in
// the target.
struct PlacedColumns {
    std::vector<Column> columns;
    int insideFirst = 0;
    int insideEnd = 0;
};

PlacedColumns placeColumns(int width, const QRectF& target, const QImage& source, bool hasSource)
{
    PlacedColumns placed { std::vector<Column>(size_t(width)), width, 0 };
    if (!hasSource)
        return placed;
    const int lastX = source.width() - 1;
    const qreal scaleX = source.width() / target.width();
    for (int x = 0; x < width; ++x) {
        const qreal centre = x + 0.5;
        Column& column = placed.columns[size_t(x)];
        if (centre >= target.left() && centre < target.right()) {
            placed.insideFirst = std::min(placed.insideFirst, x);
            placed.insideEnd = x + 1;
        }
        const qreal sx = std::clamp<qreal>((centre - target.left()) * scaleX - 0.5, 0, lastX);
        column.x0 = int(sx);
        column.x1 = std::min(column.x0 + 1, lastX);
        column.weight = uint((sx - column.x0) * 256);
    }
    return placed;
}

} // namespace

namespace LoupeLens {

Coverage coverageOf(const QImage& mask)
{
    Coverage coverage;
    coverage.covered.resize(size_t(std::max(0, mask.height())));
    coverage.full.resize(coverage.covered.size());
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        int first = 0;
        int end = mask.width();
        while (first < end && line[first] == 0)
            ++first;
        while (end > first && line[end - 1] == 0)
            --end;
        coverage.covered[size_t(y)] = Run { first, end };
        // The fully covered pixels between the first and the last one (a round mask's are one run).
        int fullFirst = first;
        int fullEnd = end;
        while (fullFirst < fullEnd && line[fullFirst] != 255)
            ++fullFirst;
        while (fullEnd > fullFirst && line[fullEnd - 1] != 255)
            --fullEnd;
        for (int x = fullFirst; x < fullEnd; ++x) {
            if (line[x] != 255) {
                // Not one run: every pixel is cut by the mask.
                fullFirst = fullEnd = first;
                break;
            }
        }
        coverage.full[size_t(y)] = Run { fullFirst, fullEnd };
    }
    return coverage;
}

struct LensRows::Rows {
    int width = 0;
    QRectF target;
    QImage source;
    QRgb ground = 0;
    bool hasSource = false;
    // The columns' places for the width, the target and the source's size, and the rows of the
    // source mixed across them (none before the first reset).
    QSize placedFor;
    PlacedColumns placed;
    std::optional<MixedRows> mixed;
    // The source's rows a row of the lens moves by.
    qreal scaleY = 0;
    // The row last asked for: whether it lies in the target, its two mixed source rows and the
    // weight of the second.
    int row = -1;
    bool rowInside = false;
    const QRgb* mixed0 = nullptr;
    const QRgb* mixed1 = nullptr;
    uint weightY = 0;

    void reset(int lensWidth, const QRectF& lensTarget, const QImage& lensSource, QRgb lensGround)
    {
        const int newWidth = std::max(0, lensWidth);
        const bool newHasSource = !lensSource.isNull() && !lensTarget.isEmpty();
        // Exactly the same target (QRectF's == forgives small differences, the places do not).
        const bool sameTarget = lensTarget.x() == target.x() && lensTarget.y() == target.y()
            && lensTarget.width() == target.width() && lensTarget.height() == target.height();
        const bool samePlaces
            = mixed && newWidth == width && sameTarget && newHasSource == hasSource && lensSource.size() == placedFor;
        width = newWidth;
        target = lensTarget;
        source = lensSource;
        ground = lensGround;
        hasSource = newHasSource;
        row = -1;
        if (samePlaces) {
            mixed->forget();
            return;
        }
        placedFor = source.size();
        placed = placeColumns(width, target, source, hasSource);
        mixed.emplace(source, placed.columns, placed.insideFirst, placed.insideEnd);
        scaleY = hasSource ? source.height() / target.height() : 0;
    }

    void select(int y)
    {
        if (y == row)
            return;
        row = y;
        const qreal centre = y + 0.5;
        rowInside
            = hasSource && placed.insideFirst < placed.insideEnd && centre >= target.top() && centre < target.bottom();
        if (!rowInside)
            return;
        const int lastY = source.height() - 1;
        const qreal sy = std::clamp<qreal>((centre - target.top()) * scaleY - 0.5, 0, lastY);
        const int y0 = int(sy);
        const int y1 = std::min(y0 + 1, lastY);
        mixed0 = mixed->row(y0, y1);
        mixed1 = mixed->row(y1, y0);
        weightY = uint((sy - y0) * 256);
    }
};

LensRows::LensRows(int width, const QRectF& target, const QImage& source, QRgb ground)
    : rows_(std::make_unique<Rows>())
{
    rows_->reset(width, target, source, ground);
}

LensRows::~LensRows() = default;

void LensRows::reset(int width, const QRectF& target, const QImage& source, QRgb ground)
{
    rows_->reset(width, target, source, ground);
}

void LensRows::row(int y, QRgb* out, int first, int end)
{
    Rows& rows = *rows_;
    if (first < 0) {
        out -= first;
        first = 0;
    }
    end = std::min(end, rows.width);
    if (first >= end)
        return;
    rows.select(y);
    int from = end;
    int to = end;
    if (rows.rowInside) {
        from = std::clamp(rows.placed.insideFirst, first, end);
        to = std::clamp(rows.placed.insideEnd, from, end);
    }
    // The picture in plain loops the compiler runs several pixels at a time, the ground around it.
    std::fill(out, out + (from - first), rows.ground);
    if (rows.rowInside)
        mixRows(out + (from - first), rows.mixed0 + from, rows.mixed1 + from, to - from, rows.weightY);
    std::fill(out + (to - first), out + (end - first), rows.ground);
}

bool LensRows::fromSource(int y, int first, int end) const
{
    const QRectF& target = rows_->target;
    return first < end && rows_->hasSource && y + 0.5 >= target.top() && y + 0.5 < target.bottom()
        && first + 0.5 >= target.left() && end - 0.5 < target.right();
}

void cut(QRgb* out, const uchar* mask, int count)
{
    for (int x = 0; x < count; ++x) {
        const uint a = mask[x];
        if (a != 255)
            out[x] = a == 0 ? QRgb(0) : mixPixels(0, out[x], a + (a >> 7));
    }
}

void fill(QImage& lens, const QImage& maskImage, const QRectF& target, const QImage& source, QRgb ground,
    const Coverage* coverage, Outside outside)
{
    const int width = lens.width();
    LensRows rows(width, target, source, ground);
    for (int y = 0, height = lens.height(); y < height; ++y) {
        const uchar* mask = maskImage.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(lens.scanLine(y));
        // Only the run the mask covers is worked out; the corners stay clear.
        int first = 0;
        int end = width;
        int fullFirst = 0;
        int fullEnd = 0;
        if (coverage && size_t(y) < coverage->covered.size()) {
            first = std::min(coverage->covered[size_t(y)].first, width);
            end = std::clamp(coverage->covered[size_t(y)].end, first, width);
            fullFirst = std::clamp(coverage->full[size_t(y)].first, first, end);
            fullEnd = std::clamp(coverage->full[size_t(y)].end, fullFirst, end);
        } else {
            while (first < width && mask[first] == 0)
                ++first;
            while (end > first && mask[end - 1] == 0)
                --end;
        }
        if (outside == Outside::cleared) {
            std::fill(out, out + first, QRgb(0));
            std::fill(out + end, out + width, QRgb(0));
        }
        if (first == end)
            continue;
        // The picture first; then the rim of the circle, where the mask covers only part of a pixel.
        rows.row(y, out + first, first, end);
        if (fullFirst < fullEnd) {
            cut(out + first, mask + first, fullFirst - first);
            cut(out + fullEnd, mask + fullEnd, end - fullEnd);
        } else {
            cut(out + first, mask + first, end - first);
        }
    }
}

std::vector<Span> visibleSpans(const QImage& picture)
{
    std::vector<Span> spans;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const int width = picture.width();
        int x = 0;
        for (;;) {
            while (x < width && qAlpha(line[x]) == 0)
                ++x;
            if (x == width)
                break;
            const int first = x;
            while (x < width && qAlpha(line[x]) != 0)
                ++x;
            spans.push_back(Span { y, first, x });
        }
    }
    return spans;
}

namespace {

// Hands `apply(to, from, count)` each span's part that lies on the picture, placed at `at`, and
// within `width` (the overlay's); `sourceOf(span, offset)` gives where the span's pixel at
// `span.first` comes from, `offset` being the pixels of the spans before it.
template <typename Source, typename Apply>
void overSpans(QImage& picture, int width, int height, const QPoint& at, const std::vector<Span>& spans,
    Source sourceOf, Apply apply)
{
    if (spans.empty() || picture.isNull())
        return;
    // The rows' addresses from one detach, not one per span.
    uchar* const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    size_t offset = 0;
    for (const Span& span : spans) {
        const size_t spanOffset = offset;
        offset += size_t(std::max(0, span.end - span.first));
        const int row = at.y() + span.row;
        if (span.row >= height || row < 0 || row >= picture.height())
            continue;
        const int first = std::max({ span.first, -at.x(), 0 });
        const int end = std::min({ span.end, picture.width() - at.x(), width });
        if (first >= end)
            continue;
        const QRgb* from = sourceOf(span, spanOffset);
        auto* to = reinterpret_cast<QRgb*>(bits + qsizetype(row) * stride) + at.x();
        apply(to + first, from + (first - span.first), end - first);
    }
}

template <typename Apply>
void overSpans(QImage& picture, const QImage& overlay, const QPoint& at, const std::vector<Span>& spans, Apply apply)
{
    overSpans(
        picture, overlay.width(), overlay.height(), at, spans,
        [&overlay](const Span& span, size_t) {
            return reinterpret_cast<const QRgb*>(overlay.constScanLine(span.row)) + span.first;
        },
        apply);
}

// blendRun, without the call through the processor check for the few pixels a ring has in a row.
QUORLIN_UNCHECKED_PIXEL_LOOP
void blendShortRun(QRgb* out, const QRgb* overlay, int count)
{
    if (count >= 16) {
        blendRun(out, overlay, count);
        return;
    }
    for (int x = 0; x < count; ++x)
        out[x] = overlay[x] + byteMultiply(out[x], 255 - alphaOf(overlay[x]));
}

} // namespace

void blendRow(QRgb* out, const QRgb* overlay, int count)
{
    blendShortRun(out, overlay, count);
}

QUORLIN_UNCHECKED_PIXEL_LOOP
void copyRow(QRgb* out, const QRgb* from, int count)
{
    // A loop, not memcpy: in the sanitizer tree each memcpy checks both ranges first, which at a
    // few hundred pixels costs as much as the copy.
    for (int x = 0; x < count; ++x)
        out[x] = from[x];
}

QUORLIN_UNCHECKED_PIXEL_LOOP
void gather(QRgb* out, const QRgb* line, const int* columns, int count)
{
    for (int x = 0; x < count; ++x)
        out[x] = line[columns[x]];
}

QUORLIN_WIDE_VECTOR_CLONES QUORLIN_UNCHECKED_PIXEL_LOOP void drawOver(
    QRgb* out, const QRgb* overlay, const QRgb* beneath, int count)
{
    // Where the overlay is clear (around the loupe's circle) what lies beneath shows as it is;
    // elsewhere it blends, an opaque pixel taking its own place (the product is zero then). One
    // expression for every pixel: no branch, several pixels at a time.
    for (int x = 0; x < count; ++x) {
        const QRgb source = overlay[x];
        const QRgb under = beneath[x];
        const uint alpha = alphaOf(source);
        out[x] = alpha == 0 ? under : source + byteMultiply(under, 255 - alpha);
    }
}

void blendOver(QImage& picture, const QImage& overlay, const QPoint& at, const std::vector<Span>& spans)
{
    overSpans(picture, overlay, at, spans, blendShortRun);
}

std::vector<QRgb> packedPixels(const QImage& overlay, const std::vector<Span>& spans)
{
    std::vector<QRgb> pixels;
    for (const Span& span : spans) {
        const auto* line = span.row >= 0 && span.row < overlay.height()
            ? reinterpret_cast<const QRgb*>(overlay.constScanLine(span.row))
            : nullptr;
        for (int x = span.first; x < span.end; ++x)
            pixels.push_back(line && x >= 0 && x < overlay.width() ? line[x] : QRgb(0));
    }
    return pixels;
}

void blendPacked(QImage& picture, const std::vector<QRgb>& pixels, const QPoint& at, const std::vector<Span>& spans)
{
    size_t needed = 0;
    for (const Span& span : spans)
        needed += size_t(std::max(0, span.end - span.first));
    if (needed > pixels.size())
        return;
    overSpans(
        picture, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), at, spans,
        [&pixels](const Span&, size_t offset) { return pixels.data() + offset; }, blendShortRun);
}

SplitSpans splitSpans(
    const QImage& overlay, const std::vector<Span>& spans, const std::function<bool(int x, int y)>& clearBeneath)
{
    SplitSpans split;
    for (const Span& span : spans) {
        if (span.row < 0 || span.row >= overlay.height())
            continue;
        const auto* line = reinterpret_cast<const QRgb*>(overlay.constScanLine(span.row));
        const int end = std::min(span.end, overlay.width());
        int x = std::max(span.first, 0);
        while (x < end) {
            const auto copies = [&](int at) { return qAlpha(line[at]) == 255 || clearBeneath(at, span.row); };
            const bool copied = copies(x);
            const int first = x;
            while (x < end && copies(x) == copied)
                ++x;
            (copied ? split.copied : split.blended).push_back(Span { span.row, first, x });
        }
    }
    return split;
}

void copyOver(QImage& picture, const QImage& overlay, const QPoint& at, const std::vector<Span>& spans)
{
    overSpans(
        picture, overlay, at, spans, [](QRgb* to, const QRgb* from, int count) { std::copy(from, from + count, to); });
}

QImage view(const QImage& image, const QRect& area)
{
    const QRect part = area & image.rect();
    if (part.isEmpty())
        return {};
    // The view holds a reference to the picture's pixels, so that one kept past a change of the
    // picture (the lens keeps its source between frames) never points at freed memory.
    return QImage(image.constScanLine(part.top()) + qsizetype(part.left()) * 4, part.width(), part.height(),
        image.bytesPerLine(), image.format(), [](void* held) { delete static_cast<QImage*>(held); },
        new QImage(image));
}

} // namespace LoupeLens
