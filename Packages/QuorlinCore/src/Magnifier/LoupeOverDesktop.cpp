#include "Magnifier/LoupeOverDesktop.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace LoupeOverDesktop {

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

} // namespace

void draw(QImage& window, const QPoint& at, const Loupe& loupe, const Beneath& beneath)
{
    const int width = window.width();
    const int pictureWidth = std::max(0, loupe.size.width());
    // The picture's columns that lie in the window.
    const int visibleFirst = std::clamp(-at.x(), 0, pictureWidth);
    const int visibleEnd = std::clamp(width - at.x(), visibleFirst, pictureWidth);
    // What lies beneath the pixels of the loupe's picture that are not opaque, by picture column.
    std::vector<QRgb> under(static_cast<size_t>(pictureWidth));
    std::vector<LayerRow> layerRows(loupe.layers.size());
    std::vector<size_t> layerRowEnds(loupe.layers.size());
    const int lensWidth = loupe.lensSize.width();
    const int lensX = loupe.lensAt.x();
    const int left = at.x();
    const uchar* const maskBits = loupe.mask->constBits();
    const qsizetype maskStride = loupe.mask->bytesPerLine();
    uchar* const bits = window.bits();
    const qsizetype stride = window.bytesPerLine();
    for (int y = 0; y < window.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + qsizetype(y) * stride);
        const int row = y - at.y();
        if (row < 0 || row >= loupe.size.height() || visibleFirst >= visibleEnd) {
            beneath(y, line, 0, width);
            continue;
        }
        // The window's pixels by the picture's columns (only those it shows are touched).
        const auto out = [line, left](int column) { return line + (left + column); };
        // The lens's runs in this row, in the picture's columns: what its mask covers, and the
        // middle it covers fully, opaque where the lens's source fills all of it.
        const int lensRow = row - loupe.lensAt.y();
        int coveredFirst = 0;
        int coveredEnd = 0;
        int opaqueFirst = 0;
        int opaqueEnd = 0;
        if (lensRow >= 0 && lensRow < loupe.lensSize.height() && size_t(lensRow) < loupe.coverage->covered.size()) {
            const LoupeLens::Run covered = loupe.coverage->covered[size_t(lensRow)];
            const LoupeLens::Run full = loupe.coverage->full[size_t(lensRow)];
            const int first = std::min(covered.first, lensWidth);
            coveredFirst = std::clamp(first + lensX, visibleFirst, visibleEnd);
            coveredEnd = std::clamp(std::clamp(covered.end, first, lensWidth) + lensX, coveredFirst, visibleEnd);
            const int fullFirst = std::min(full.first, lensWidth);
            const int fullEnd = std::clamp(full.end, fullFirst, lensWidth);
            // The mask is read only at the soft edges of each row, far apart: the rows further
            // down are asked for ahead of time.
            if (lensRow + 2 < loupe.lensSize.height()) {
                const uchar* ahead = maskBits + qsizetype(lensRow + 2) * maskStride;
                __builtin_prefetch(ahead + first);
                __builtin_prefetch(ahead + fullEnd);
            }
            if (loupe.lens->fromSource(lensRow, fullFirst, fullEnd)) {
                opaqueFirst = std::clamp(fullFirst + lensX, coveredFirst, coveredEnd);
                opaqueEnd = std::clamp(fullEnd + lensX, opaqueFirst, coveredEnd);
            }
        }

        // Where anything of the loupe lies in this row: the lens's run and the layers' spans.
        int first = coveredFirst < coveredEnd ? coveredFirst : std::numeric_limits<int>::max();
        int end = coveredFirst < coveredEnd ? coveredEnd : std::numeric_limits<int>::min();
        for (size_t i = 0; i < loupe.layers.size(); ++i) {
            const Layer& layer = loupe.layers[i];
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
            beneath(y, line, 0, width);
            continue;
        }
        if (opaqueFirst >= opaqueEnd)
            opaqueFirst = opaqueEnd = end;

        // The desktop where the loupe leaves it as it is, and beneath the rest of its pixels but
        // the opaque run.
        beneath(y, line, 0, left + first);
        beneath(y, out(end), left + end, width);
        beneath(y, under.data() + first, left + first, left + opaqueFirst);
        beneath(y, under.data() + opaqueEnd, left + opaqueEnd, left + end);

        // The loupe's picture in its place: the lens, cut by its mask outside the opaque run and
        // clear where it does not reach, then the layers over it.
        if (coveredFirst < coveredEnd) {
            std::fill(out(first), out(coveredFirst), QRgb(0));
            std::fill(out(coveredEnd), out(end), QRgb(0));
            loupe.lens->row(lensRow, out(coveredFirst), coveredFirst - lensX, coveredEnd - lensX);
            const uchar* mask = maskBits + qsizetype(lensRow) * maskStride;
            const int cutEnd = std::min(opaqueFirst, coveredEnd);
            LoupeLens::cut(out(coveredFirst), mask + (coveredFirst - lensX), cutEnd - coveredFirst);
            if (opaqueEnd < coveredEnd)
                LoupeLens::cut(out(opaqueEnd), mask + (opaqueEnd - lensX), coveredEnd - opaqueEnd);
        } else {
            std::fill(out(first), out(end), QRgb(0));
        }
        for (size_t i = 0; i < loupe.layers.size(); ++i) {
            const Layer& layer = loupe.layers[i];
            const std::vector<LoupeLens::Span>& spans = *layer.spans;
            size_t offset = layerRows[i].offset;
            for (size_t s = layerRows[i].span; s < layerRowEnds[i]; ++s) {
                const LoupeLens::Span& span = spans[s];
                const int spanFirst = layer.at.x() + span.first;
                const QRgb* pixels = layer.pixels + offset;
                offset += size_t(spanLength(span));
                const int from = std::max(spanFirst, visibleFirst);
                const int count = std::min(layer.at.x() + span.end, visibleEnd) - from;
                if (count <= 0)
                    continue;
                if (layer.blends)
                    LoupeLens::blendRow(out(from), pixels + (from - spanFirst), count);
                else
                    LoupeLens::copyRow(out(from), pixels + (from - spanFirst), count);
            }
        }

        // Over the desktop, but where the picture is opaque.
        LoupeLens::drawOver(out(first), out(first), under.data() + first, opaqueFirst - first);
        LoupeLens::drawOver(out(opaqueEnd), out(opaqueEnd), under.data() + opaqueEnd, end - opaqueEnd);
    }
}

} // namespace LoupeOverDesktop
