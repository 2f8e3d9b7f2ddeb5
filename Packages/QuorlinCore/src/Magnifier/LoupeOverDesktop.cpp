#include "Magnifier/LoupeOverDesktop.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace LoupeOverDesktop {

void Desktop::copy(int y, QRgb* out, int first, int end) const
{
    if (first >= end)
        return;
    if (!frame) {
        std::fill(out, out + (end - first), qRgb(0, 0, 0));
        return;
    }
    const auto* line = reinterpret_cast<const QRgb*>(frame + rows[size_t(y)] * stride);
    // The same pixels of a row further down are asked for now: the desktop beneath a moving window
    // is a new part of the frame each time, found in memory, not in the processor's caches, and
    // its short pieces of rows far apart leave the processor no run to guess the next one from.
    constexpr int ahead = 2;
    if (size_t(y + ahead) < rows.size()) {
        const auto* next = reinterpret_cast<const char*>(frame + rows[size_t(y + ahead)] * stride);
        const char* from = next + qsizetype(columns[size_t(first)]) * 4;
        const char* to = next + qsizetype(columns[size_t(end - 1)]) * 4;
        for (const char* at = from; at <= to; at += 64)
            __builtin_prefetch(at);
        __builtin_prefetch(to);
    }
    if (straight)
        LoupeLens::copyRow(out, line + columns.front() + first, end - first);
    else
        LoupeLens::gather(out, line, columns.data() + first, end - first);
}

Plan::Plan(const QSize& size, const QPoint& lensAt, const QSize& lensSize, const QImage& mask,
    const LoupeLens::Coverage& coverage, const QImage& rim, const LoupeLens::SplitSpans& rimSpans)
    : size_(size.expandedTo(QSize(0, 0)))
    , lensAt_(lensAt)
    , lensSize_(lensSize)
    , mask_(mask)
{
    const int width = size_.width();
    rows_.resize(size_t(size_.height()));
    // A row of the picture as composed without the lens (the rim copied and blended over clear
    // pixels), and what each pixel is: one of the lens's (which the rim's copy does not replace),
    // and whether it covers the desktop whatever lies there while the lens's full run is opaque.
    std::vector<QRgb> still(static_cast<size_t>(width));
    std::vector<char> lens(static_cast<size_t>(width));
    std::vector<char> blended(static_cast<size_t>(width));
    std::vector<char> opaque(static_cast<size_t>(width));
    // The rim's spans come row by row (splitSpans keeps the order of the rows).
    size_t copiedAt = 0;
    size_t blendedAt = 0;
    const auto rowSpans = [width, &rim](const std::vector<LoupeLens::Span>& spans, size_t& at, int y, auto each) {
        while (at < spans.size() && spans[at].row < y)
            ++at;
        for (; at < spans.size() && spans[at].row == y; ++at) {
            const int first = std::max(spans[at].first, 0);
            const int end = std::min(spans[at].end, std::min(width, rim.width()));
            if (first < end)
                each(first, end);
        }
    };
    for (int y = 0; y < size_.height(); ++y) {
        Row& row = rows_[size_t(y)];
        std::fill(still.begin(), still.end(), QRgb(0));
        std::fill(lens.begin(), lens.end(), 0);
        std::fill(blended.begin(), blended.end(), 0);
        std::fill(opaque.begin(), opaque.end(), 0);
        int first = std::numeric_limits<int>::max();
        int end = std::numeric_limits<int>::min();
        // The lens's run, as the fill cuts the mask's coverage to the lens, and its full run.
        const int lensRow = y - lensAt.y();
        if (lensRow >= 0 && lensRow < lensSize.height() && size_t(lensRow) < coverage.covered.size()
            && size_t(lensRow) < coverage.full.size()) {
            const int lensWidth = lensSize.width();
            const LoupeLens::Run covered = coverage.covered[size_t(lensRow)];
            const LoupeLens::Run full = coverage.full[size_t(lensRow)];
            const int coveredFirst = std::min(covered.first, lensWidth);
            const int coveredEnd = std::clamp(covered.end, coveredFirst, lensWidth);
            row.fullFirst = std::min(full.first, lensWidth);
            row.fullEnd = std::clamp(full.end, row.fullFirst, lensWidth);
            const int from = std::clamp(coveredFirst + lensAt.x(), 0, width);
            const int to = std::clamp(coveredEnd + lensAt.x(), from, width);
            if (from < to) {
                std::fill(lens.begin() + from, lens.begin() + to, 1);
                first = from;
                end = to;
            }
            // The full run covers the desktop while the lens's source fills it, whatever goes over it.
            if (row.fullFirst < row.fullEnd) {
                const int fullFrom = std::clamp(row.fullFirst + lensAt.x(), from, to);
                const int fullTo = std::clamp(row.fullEnd + lensAt.x(), fullFrom, to);
                std::fill(opaque.begin() + fullFrom, opaque.begin() + fullTo, 1);
            }
        }
        // The rim over it: its copied pixels replace the lens's, its blended ones blend.
        if (y < rim.height()) {
            const auto* rimLine = reinterpret_cast<const QRgb*>(rim.constScanLine(y));
            rowSpans(rimSpans.copied, copiedAt, y, [&](int from, int to) {
                LoupeLens::copyRow(still.data() + from, rimLine + from, to - from);
                std::fill(lens.begin() + from, lens.begin() + to, 0);
                first = std::min(first, from);
                end = std::max(end, to);
            });
            rowSpans(rimSpans.blended, blendedAt, y, [&](int from, int to) {
                LoupeLens::blendRow(still.data() + from, rimLine + from, to - from);
                std::fill(blended.begin() + from, blended.begin() + to, 1);
                first = std::min(first, from);
                end = std::max(end, to);
            });
        }
        if (first >= end) {
            row = Row();
            row.stills = stills_.size();
            row.rimBegin = row.rimEnd = rimOverLens_.size();
            row.openBegin = row.openEnd = open_.size();
            continue;
        }
        row.first = first;
        row.end = end;
        // The lens is worked out from its first pixel to its last that the rim's copy leaves.
        row.lensFirst = first;
        while (row.lensFirst < end && !lens[size_t(row.lensFirst)])
            ++row.lensFirst;
        row.lensEnd = end;
        while (row.lensEnd > row.lensFirst && !lens[size_t(row.lensEnd - 1)])
            --row.lensEnd;
        if (row.lensFirst == row.lensEnd)
            row.lensFirst = row.lensEnd = end;
        if (row.fullFirst < row.fullEnd) {
            row.cutEnd = std::clamp(row.fullFirst + lensAt.x(), row.lensFirst, row.lensEnd);
            row.cutAgain = std::clamp(row.fullEnd + lensAt.x(), row.cutEnd, row.lensEnd);
        } else {
            row.cutEnd = row.cutAgain = row.lensEnd;
        }
        // Around the lens: the picture as it is at every frame.
        row.stills = stills_.size();
        stills_.insert(stills_.end(), still.begin() + first, still.begin() + row.lensFirst);
        stills_.insert(stills_.end(), still.begin() + row.lensEnd, still.begin() + end);
        // An opaque pixel of the rim covers the desktop too, whatever goes over it.
        for (int x = first; x < end; ++x) {
            if (!lens[size_t(x)] && qAlpha(still[size_t(x)]) == 255)
                opaque[size_t(x)] = 1;
        }
        // Over the lens: the rim's pixels copied where they replace it, blended where they blend,
        // in runs of one kind.
        row.rimBegin = rimOverLens_.size();
        for (int x = row.lensFirst; x < row.lensEnd;) {
            const bool copies = !lens[size_t(x)];
            if (!copies && !blended[size_t(x)]) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < row.lensEnd && !lens[size_t(x)] == copies && (copies || blended[size_t(x)]))
                ++x;
            rimOverLens_.push_back(RimPiece { from, x, rimPixels_.size(), !copies });
            rimPixels_.insert(rimPixels_.end(), still.begin() + from, still.begin() + x);
        }
        row.rimEnd = rimOverLens_.size();
        // What shows the desktop: all but the pixels known to be opaque.
        row.openBegin = open_.size();
        for (int x = first; x < end;) {
            if (opaque[size_t(x)]) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < end && !opaque[size_t(x)])
                ++x;
            open_.push_back(LoupeLens::Run { from, x });
        }
        row.openEnd = open_.size();
    }
}

namespace {

// Where a layer's spans of the row being drawn begin: the first span and its first pixel among
// the packed ones.
struct LayerRow {
    size_t span = 0;
    size_t offset = 0;
};

int spanLength(const LoupeLens::Span& span)
{
    return std::max(0, span.end - span.first);
}

// Lays the window's pixels [first, end) of row `y`, the loupe's picture there, over what lies
// beneath them.
void overDesktop(const Desktop& desktop, int y, QRgb* line, int first, int end)
{
    constexpr int chunk = 256;
    QRgb beneath[chunk];
    for (; first < end; first += chunk) {
        const int count = std::min(end - first, chunk);
        desktop.copy(y, beneath, first, first + count);
        LoupeLens::drawOver(line + first, line + first, beneath, count);
    }
}

} // namespace

void draw(QImage& window, const QPoint& at, const Plan& plan, LoupeLens::LensRows& lens, std::span<const Layer> layers,
    const Desktop& desktop)
{
    const int width = window.width();
    const int pictureWidth = plan.size_.width();
    // The picture's columns that lie in the window.
    const int visibleFirst = std::clamp(-at.x(), 0, pictureWidth);
    const int visibleEnd = std::clamp(width - at.x(), visibleFirst, pictureWidth);
    std::vector<LayerRow> layerRows(layers.size());
    std::vector<size_t> layerRowEnds(layers.size());
    const int lensX = plan.lensAt_.x();
    const int left = at.x();
    const uchar* const maskBits = plan.mask_.constBits();
    const qsizetype maskStride = plan.mask_.bytesPerLine();
    uchar* const bits = window.bits();
    const qsizetype stride = window.bytesPerLine();
    for (int y = 0; y < window.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + qsizetype(y) * stride);
        const int row = y - at.y();
        if (row < 0 || row >= plan.size_.height() || visibleFirst >= visibleEnd) {
            desktop.copy(y, line, 0, width);
            continue;
        }
        const Plan::Row& planned = plan.rows_[size_t(row)];
        // The window's pixels by the picture's columns (only those it shows are touched).
        const auto out = [line, left](int column) { return line + (left + column); };
        // Where anything of the loupe lies in this row: the planned pixels and the layers' spans.
        int first = planned.first < planned.end ? planned.first : std::numeric_limits<int>::max();
        int end = planned.first < planned.end ? planned.end : std::numeric_limits<int>::min();
        for (size_t i = 0; i < layers.size(); ++i) {
            const Layer& layer = layers[i];
            const std::vector<LoupeLens::Span>& spans = *layer.spans;
            LayerRow& from = layerRows[i];
            while (from.span < spans.size() && layer.at.y() + spans[from.span].row < row) {
                from.offset += size_t(spanLength(spans[from.span]));
                ++from.span;
            }
            size_t last = from.span;
            for (; last < spans.size() && layer.at.y() + spans[last].row == row; ++last) {
                first = std::min(first, layer.at.x() + spans[last].first);
                end = std::max(end, layer.at.x() + spans[last].end);
            }
            layerRowEnds[i] = last;
        }
        first = std::max(first, visibleFirst);
        end = std::min(end, visibleEnd);
        if (first >= end) {
            desktop.copy(y, line, 0, width);
            continue;
        }
        // Of the planned pixels, those the window shows; the picture is clear where only the
        // layers reach.
        const auto shown = [visibleFirst, visibleEnd](int from, int to) {
            return std::pair { std::max(from, visibleFirst), std::min(to, visibleEnd) };
        };
        const int plannedFirst = std::clamp(planned.first, first, end);
        const int plannedEnd = std::clamp(planned.end, plannedFirst, end);

        // The desktop where the loupe leaves it as it is.
        desktop.copy(y, line, 0, left + first);
        desktop.copy(y, out(end), left + end, width);

        // The loupe's picture in its place: clear where only the layers reach, the pixels that are
        // the same at every frame, the lens (cut by its mask where it does not cover it fully) and
        // the rim's pixels over it, then the layers.
        std::fill(out(first), out(plannedFirst), QRgb(0));
        std::fill(out(plannedEnd), out(end), QRgb(0));
        const QRgb* stills = plan.stills_.data() + planned.stills;
        for (const auto& [from, to] :
            { std::pair { planned.first, planned.lensFirst }, std::pair { planned.lensEnd, planned.end } }) {
            const auto [shownFrom, shownTo] = shown(from, to);
            if (shownFrom < shownTo)
                LoupeLens::copyRow(out(shownFrom), stills + (shownFrom - from), shownTo - shownFrom);
            stills += to - from;
        }
        const int lensRow = row - plan.lensAt_.y();
        const auto [lensFirst, lensEnd] = shown(planned.lensFirst, planned.lensEnd);
        if (lensFirst < lensEnd) {
            lens.row(lensRow, out(lensFirst), lensFirst - lensX, lensEnd - lensX);
            // The mask's row by the picture's columns.
            const uchar* mask = maskBits + qsizetype(lensRow) * maskStride - lensX;
            const int cutEnd = std::min(planned.cutEnd, lensEnd);
            if (lensFirst < cutEnd)
                LoupeLens::cut(out(lensFirst), mask + lensFirst, cutEnd - lensFirst);
            const int cutAgain = std::max(planned.cutAgain, lensFirst);
            if (cutAgain < lensEnd)
                LoupeLens::cut(out(cutAgain), mask + cutAgain, lensEnd - cutAgain);
            // The mask is read only at the soft edges of each row, far apart: the rows further
            // down are asked for ahead of time.
            if (row + 2 < plan.size_.height() && lensRow + 2 < plan.lensSize_.height()) {
                const Plan::Row& ahead = plan.rows_[size_t(row + 2)];
                __builtin_prefetch(mask + 2 * maskStride + std::max(ahead.lensFirst, lensX));
                __builtin_prefetch(mask + 2 * maskStride + std::max(ahead.cutAgain, lensX));
            }
            for (size_t i = planned.rimBegin; i < planned.rimEnd; ++i) {
                const Plan::RimPiece& piece = plan.rimOverLens_[i];
                const auto [from, to] = shown(piece.first, piece.end);
                if (from >= to)
                    continue;
                const QRgb* pixels = plan.rimPixels_.data() + piece.pixels + (from - piece.first);
                if (piece.blends)
                    LoupeLens::blendRow(out(from), pixels, to - from);
                else
                    LoupeLens::copyRow(out(from), pixels, to - from);
            }
        }
        for (size_t i = 0; i < layers.size(); ++i) {
            const Layer& layer = layers[i];
            const std::vector<LoupeLens::Span>& spans = *layer.spans;
            size_t offset = layerRows[i].offset;
            for (size_t s = layerRows[i].span; s < layerRowEnds[i]; ++s) {
                const LoupeLens::Span& span = spans[s];
                const int spanFirst = layer.at.x() + span.first;
                const QRgb* pixels = layer.pixels + offset;
                offset += size_t(spanLength(span));
                const int from = std::max(spanFirst, visibleFirst);
                const int count = std::min(layer.at.x() + span.end, visibleEnd) - from;
                if (count > 0)
                    LoupeLens::blendRow(out(from), pixels + (from - spanFirst), count);
            }
        }

        // Over the desktop, but where the picture covers it whatever lies there: the rim's opaque
        // pixels, and the lens's full run where all of it comes from the lens's source.
        const bool fullRunOpaque
            = planned.fullFirst >= planned.fullEnd || lens.fromSource(lensRow, planned.fullFirst, planned.fullEnd);
        if (!fullRunOpaque) {
            overDesktop(desktop, y, line, left + first, left + end);
            continue;
        }
        overDesktop(desktop, y, line, left + first, left + plannedFirst);
        overDesktop(desktop, y, line, left + plannedEnd, left + end);
        for (size_t i = planned.openBegin; i < planned.openEnd; ++i) {
            const auto [from, to] = shown(plan.open_[i].first, plan.open_[i].end);
            if (from < to)
                overDesktop(desktop, y, line, left + from, left + to);
        }
    }
}

} // namespace LoupeOverDesktop
