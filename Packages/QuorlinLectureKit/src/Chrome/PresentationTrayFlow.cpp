#include "Chrome/PresentationTrayFlow.h"

#include <algorithm>

namespace {

struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The pieces of [begin, end) without the dividers at either end.
Span trimmed(const QList<PresentationTrayFlow::Piece>& pieces, Span span)
{
    while (span.begin < span.end && pieces[span.begin].divider)
        ++span.begin;
    while (span.end > span.begin && pieces[span.end - 1].divider)
        --span.end;
    return span;
}

qreal rowWidth(const QList<PresentationTrayFlow::Piece>& pieces, Span span, qreal spacing)
{
    const Span shown = trimmed(pieces, span);
    qreal width = 0;
    for (qsizetype i = shown.begin; i < shown.end; ++i)
        width += (i > shown.begin ? spacing : 0) + pieces[i].width;
    return width;
}

// Fills each row as far as the limit allows.
QList<Span> greedyRows(const QList<PresentationTrayFlow::Piece>& pieces, qreal spacing, qreal limit)
{
    QList<Span> rows;
    qsizetype begin = 0;
    const qsizetype count = pieces.size();
    while (begin < count) {
        while (begin < count && pieces[begin].divider)
            ++begin;
        if (begin == count)
            break;
        qsizetype end = begin + 1;
        while (end < count && rowWidth(pieces, { begin, end + 1 }, spacing) <= limit)
            ++end;
        rows.append({ begin, end });
        begin = end;
    }
    return rows;
}

} // namespace

PresentationTrayFlow PresentationTrayFlow::layOut(const QList<Piece>& pieces, qreal spacing, qreal widthLimit)
{
    PresentationTrayFlow flow;
    flow.places.resize(pieces.size());
    QList<Span> rows = greedyRows(pieces, spacing, widthLimit);
    if (rows.size() > 1) {
        // The narrowest limit that needs no more rows evens them out: it is the width of some run of
        // pieces, so only those are tried.
        QList<qreal> candidates;
        for (qsizetype begin = 0; begin < pieces.size(); ++begin) {
            for (qsizetype end = begin + 1; end <= pieces.size(); ++end) {
                const qreal width = rowWidth(pieces, { begin, end }, spacing);
                if (width <= widthLimit)
                    candidates.append(width);
            }
        }
        std::sort(candidates.begin(), candidates.end());
        for (const qreal candidate : std::as_const(candidates)) {
            QList<Span> even = greedyRows(pieces, spacing, candidate);
            if (even.size() <= rows.size()) {
                rows = std::move(even);
                break;
            }
        }
    }
    for (const Span& row : std::as_const(rows))
        flow.width = std::max(flow.width, rowWidth(pieces, row, spacing));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Span shown = trimmed(pieces, rows[r]);
        qreal x = (flow.width - rowWidth(pieces, rows[r], spacing)) / 2;
        for (qsizetype i = shown.begin; i < shown.end; ++i) {
            if (i > shown.begin)
                x += spacing;
            flow.places[i] = { int(r), x };
            x += pieces[i].width;
        }
    }
    flow.rowCount = int(rows.size());
    return flow;
}
