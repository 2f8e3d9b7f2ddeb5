#include "ScrollCapture/ScrollImageStitcher.h"

#include <QuorlinCore/Logging/QuorlinLog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Stitcher = ScrollImageStitcher;
using Candidate = ScrollImageStitcher::DeltaCandidate;
using Decision = ScrollImageStitcher::AppendDecision;

constexpr quint64 largest = ScrollImageStitcher::noComparison;

bool is32Bit(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

QImage as32Bit(const QImage& image)
{
    return image.isNull() || is32Bit(image) ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A rectangle of an image (no copy): what a crop is here.
struct View {
    const QImage* image = nullptr;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool valid() const { return image && w > 0 && h > 0; }
    // The rectangle (x, y, w, h) of this view, clipped to it; an invalid view when nothing is left.
    View crop(int cx, int cy, int cw, int ch) const
    {
        const int left = std::max(cx, 0);
        const int top = std::max(cy, 0);
        const int right = std::min(cx + cw, w);
        const int bottom = std::min(cy + ch, h);
        if (right <= left || bottom <= top)
            return {};
        return { image, x + left, y + top, right - left, bottom - top };
    }
};

View whole(const QImage& image)
{
    if (image.isNull())
        return {};
    return { &image, 0, 0, image.width(), image.height() };
}

inline int greyOf(QRgb pixel)
{
    return (qRed(pixel) * 11 + qGreen(pixel) * 16 + qBlue(pixel) * 5) / 32;
}

// Greyscale samples of a view scaled horizontally to `width` columns: only the columns
// 0, step, 2 step, … are read (the only ones the measurements look at), every row.
class GreySamples {
public:
    GreySamples(const View& view, int width, int step)
        : step_(step)
        , columns_((width + step - 1) / step)
        , rows_(view.h)
        , data_(std::size_t(columns_) * std::size_t(std::max(rows_, 0)))
    {
        std::vector<int> sourceColumn(columns_);
        for (int c = 0; c < columns_; ++c) {
            const qint64 x = qint64(c) * step;
            sourceColumn[c] = view.x + int(((2 * x + 1) * view.w) / (2 * qint64(width)));
        }
        for (int row = 0; row < rows_; ++row) {
            const auto* line = reinterpret_cast<const QRgb*>(view.image->constScanLine(view.y + row));
            quint8* out = data_.data() + std::size_t(row) * columns_;
            for (int c = 0; c < columns_; ++c)
                out[c] = quint8(greyOf(line[sourceColumn[c]]));
        }
    }

    int columns() const { return columns_; }
    // The row's samples: element c is column c × step of the scaled buffer.
    const quint8* row(int y) const { return data_.data() + std::size_t(y) * columns_; }

private:
    int step_;
    int columns_;
    int rows_;
    std::vector<quint8> data_;
};

inline quint64 squaredRowDifference(const quint8* a, const quint8* b, int count)
{
    quint64 sum = 0;
    for (int c = 0; c < count; ++c) {
        const int d = int(a[c]) - int(b[c]);
        sum += quint64(d * d);
    }
    return sum;
}

bool plausible(int delta, int height)
{
    if (height < 128)
        return delta >= 1 && delta < height;
    const int minimum = std::max(int(0.006 * height), 12);
    return delta >= minimum && delta < height && height - delta >= std::max(int(0.12 * height), 64);
}

quint64 overlapMSE(const View& p, const View& n, int overlap)
{
    const int smaller = std::min(p.w, n.w);
    if (!p.valid() || !n.valid() || smaller < 16 || overlap < 16)
        return largest;
    const int width = std::min(smaller, 720);
    const int rows = std::min({ overlap, p.h, n.h });
    if (rows < 16)
        return largest;
    const GreySamples a(p.crop(0, p.h - rows, p.w, rows), width, 12);
    const GreySamples b(n.crop(0, 0, n.w, rows), width, 12);
    quint64 sum = 0;
    quint64 samples = 0;
    for (int k = 0; k < rows; k += 3) {
        sum += squaredRowDifference(a.row(k), b.row(k), a.columns());
        samples += quint64(a.columns());
    }
    return samples ? sum / samples : largest;
}

std::optional<Candidate> preferred(const QList<Candidate>& candidates, int height)
{
    QList<Candidate> kept;
    for (const Candidate& candidate : candidates) {
        if (plausible(candidate.delta, height))
            kept.append(candidate);
    }
    if (kept.isEmpty())
        return std::nullopt;
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
        return a.delta != b.delta ? a.delta < b.delta : a.error < b.error;
    });
    const int tolerance = std::max(int(0.018 * height), 24);
    QList<QList<Candidate>> groups;
    for (const Candidate& candidate : kept) {
        auto group = std::find_if(groups.begin(), groups.end(),
            [&](const QList<Candidate>& g) { return std::abs(g.first().delta - candidate.delta) <= tolerance; });
        if (group != groups.end())
            group->append(candidate);
        else
            groups.append({ candidate });
    }
    struct Score {
        qsizetype votes;
        int median;
        quint64 minError;
    };
    auto score = [](const QList<Candidate>& group) {
        std::vector<int> deltas;
        quint64 minError = largest;
        for (const Candidate& c : group) {
            deltas.push_back(c.delta);
            minError = std::min(minError, c.error);
        }
        std::sort(deltas.begin(), deltas.end());
        return Score { group.size(), deltas[deltas.size() / 2], minError };
    };
    qsizetype best = 0;
    Score bestScore = score(groups.first());
    for (qsizetype i = 1; i < groups.size(); ++i) {
        const Score s = score(groups[i]);
        const bool better = s.votes != bestScore.votes ? s.votes > bestScore.votes
            : s.median != bestScore.median             ? s.median < bestScore.median
                                                       : s.minError < bestScore.minError;
        if (better) {
            best = i;
            bestScore = s;
        }
    }
    const QList<Candidate>& group = groups[best];
    const Candidate* chosen = &group.first();
    for (const Candidate& c : group) {
        const int distance = std::abs(c.delta - bestScore.median);
        const int chosenDistance = std::abs(chosen->delta - bestScore.median);
        if (distance < chosenDistance || (distance == chosenDistance && c.error < chosen->error))
            chosen = &c;
    }
    return *chosen;
}

std::optional<Candidate> detectSAD(const View& p, const View& n, double searchRatio, quint64 threshold)
{
    if (!p.valid() || !n.valid())
        return std::nullopt;
    const int width = std::min({ p.w, n.w, 720 });
    const int hp = p.h;
    const int hn = n.h;
    const double shiftRatio = std::clamp(searchRatio + 0.35, 0.5, 0.9);
    int band = 96;
    if (hp < 480)
        band = std::max(std::min(hn / 4, hp / 5), 48);
    else if (hn < 384)
        band = std::max(hn / 4, 48);
    std::vector<int> anchors { hp - band, std::max(int(0.82 * hp) - band / 2, 0),
        std::max(int(0.68 * hp) - band / 2, 0) };
    std::sort(anchors.begin(), anchors.end());
    anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());
    const int maxShift = std::min(std::max(int(shiftRatio * hn), band), hn - band);
    if (maxShift < 1)
        return std::nullopt;

    const GreySamples a(p, width, 12);
    const GreySamples b(n, width, 12);
    const int columns = a.columns();
    const quint64 samples = quint64(band / 3) * quint64(width / 12);
    QList<Candidate> found;
    for (const int anchor : anchors) {
        if (anchor <= 0 || anchor + band > hp)
            continue;
        quint64 bestError = largest;
        int bestY = 0;
        const int lastY = std::min(anchor, maxShift);
        for (int y = 0; y <= lastY; y += 2) {
            quint64 error = 0;
            for (int k = 0; k < band && error < bestError; k += 3)
                error += squaredRowDifference(a.row(anchor + k), b.row(y + k), columns);
            // Only a strictly smaller error replaces the kept one, so ties keep the smaller y.
            if (error < bestError) {
                bestError = error;
                bestY = y;
            }
        }
        if (samples == 0 || bestError / samples > 1800)
            continue;
        const int delta = anchor - bestY;
        if (!plausible(delta, hn) || hn - delta < 16)
            continue;
        const quint64 verified = overlapMSE(p, n, hn - delta);
        if (verified <= threshold)
            found.append({ delta, verified, QStringLiteral("sad") });
    }
    return preferred(found, hn);
}

std::optional<int> staticTopInset(const View& p, const View& n, double maxRatio)
{
    if (!p.valid() || !n.valid())
        return std::nullopt;
    const int smaller = std::min(p.w, n.w);
    if (smaller < 32)
        return std::nullopt;
    const int width = std::min(smaller, 720);
    const int h = std::min(p.h, n.h);
    int limit = int(maxRatio * h);
    if (limit >= 32) {
        limit = std::min(limit, h);
    } else {
        limit = 32;
        if (h < 32)
            return std::nullopt;
    }
    const GreySamples a(p.crop(0, 0, p.w, limit), width, 8);
    const GreySamples b(n.crop(0, 0, n.w, limit), width, 8);
    int header = 0;
    for (int y = 0;; y += 8) {
        quint64 sum = 0;
        for (int j = y; j < y + 8; j += 2)
            sum += squaredRowDifference(a.row(j), b.row(j), a.columns());
        const quint64 mean = sum / (quint64(a.columns()) * 4);
        if (mean > 140) {
            header = y;
            break;
        }
        if (y + 16 > limit) {
            header = y + 8;
            break;
        }
    }
    if (header == 0)
        return std::nullopt;
    return header;
}

struct Slice {
    QString name;
    View previous;
    View next;
};

QList<Slice> candidateSlices(const View& p, const View& n)
{
    struct Region {
        const char* name;
        double start;
        double end;
    };
    static constexpr Region regions[] = { { "main", 0.0, 0.7 }, { "center", 0.14, 0.92 } };
    auto sliceOf = [](const View& view, const Region& region) -> View {
        const int wd = view.w;
        const int x0 = std::max(std::min(int(std::floor(region.start * wd)), wd - 1), 0);
        const int x1 = std::max(std::min(int(std::ceil(region.end * wd)), wd), x0 + 32);
        View crop = view.crop(x0, 0, x1 - x0, view.h);
        if (!crop.valid() || crop.w < 32 || crop.h < 32)
            return {};
        return crop;
    };
    QList<Slice> slices;
    for (const Region& region : regions) {
        const View a = sliceOf(p, region);
        const View b = sliceOf(n, region);
        if (a.valid() && b.valid())
            slices.append({ QString::fromLatin1(region.name), a, b });
    }
    return slices;
}

QList<Candidate> sliceCandidates(const View& p, const View& n, double searchRatio, quint64 threshold)
{
    QList<Candidate> candidates;
    for (const Slice& slice : candidateSlices(p, n)) {
        if (const auto found = detectSAD(slice.previous, slice.next, searchRatio, threshold))
            candidates.append({ found->delta, found->error, QStringLiteral("sad:") + slice.name });
    }
    return candidates;
}

// The two crops below a fixed header of `inset` rows, when both keep at least 32 rows.
bool cropsBelowHeader(const View& p, const View& n, int inset, View* croppedP, View* croppedN)
{
    if (inset >= p.h - 32 || inset >= n.h - 32)
        return false;
    *croppedP = p.crop(0, inset, p.w, p.h - inset);
    *croppedN = n.crop(0, inset, n.w, n.h - inset);
    return croppedP->valid() && croppedN->valid() && croppedP->h >= 32 && croppedN->h >= 32;
}

std::optional<Stitcher::DetectedDelta> detectedDelta(
    const View& p, const View& n, double searchRatio, quint64 threshold)
{
    QList<Candidate> chosen;
    if (const auto a = preferred(sliceCandidates(p, n, searchRatio, threshold), n.h))
        chosen.append(*a);
    const auto inset = staticTopInset(p, n, 0.22);
    View cp;
    View cn;
    if (inset && *inset >= 48 && cropsBelowHeader(p, n, *inset, &cp, &cn)) {
        if (auto b = preferred(sliceCandidates(cp, cn, searchRatio, threshold), cn.h)) {
            b->source += QStringLiteral("+trimTop:") + QString::number(*inset);
            chosen.append(*b);
        }
    }
    const auto c = preferred(chosen, n.h);
    if (!c)
        return std::nullopt;
    quorlinLog(QStringLiteral("Quorlin stitch: best scroll delta=%1 via %2").arg(c->delta).arg(c->source));
    return Stitcher::DetectedDelta { c->delta, c->source };
}

Decision decisionFromDelta(int delta, int height, int width, std::optional<int> inset)
{
    const int maxAppend = height - std::max(int(0.12 * height), 64);
    const int amount = std::min(delta, std::max(maxAppend, 16));
    const int top = inset && *inset >= 48 && *inset < height - 48 ? *inset : 0;
    const int cropY = std::max(std::min(std::max(height - amount, top), height - 16), 0);
    const int strip = height - cropY;
    if (strip < 16)
        return Decision::skip();
    if (strip >= height - 4)
        return Decision::wholeFrame();
    return Decision::append(QRect(0, cropY, width, strip));
}

// The same picture twice: at no shift the two differ by noise at most, so nothing moved.
bool samePicture(const View& p, const View& n)
{
    constexpr quint64 noise = 2;
    return p.w == n.w && p.h == n.h && overlapMSE(p, n, n.h) <= noise;
}

Decision decide(const View& p, const View& n, std::optional<int> expected, double searchRatio)
{
    // The previous picture again: the content has not moved (yet). A program busy elsewhere draws
    // a wheel's turn late, so a grab just after the turn can still show the old page; a strip of
    // it would repeat rows already joined, whatever distance the wheel announced.
    if (samePicture(p, n))
        return Decision::skip();
    const auto inset = staticTopInset(p, n, 0.22);
    if (inset && *inset >= 48 && *inset < p.h - 32) {
        View cp;
        View cn;
        if (cropsBelowHeader(p, n, *inset, &cp, &cn)) {
            if (const auto c = preferred(sliceCandidates(cp, cn, searchRatio, 1400), cn.h)) {
                if (c->delta >= 9)
                    return decisionFromDelta(c->delta, n.h, n.w, inset);
                return Decision::skip();
            }
        }
    }
    if (const auto measured = detectedDelta(p, n, searchRatio, 900)) {
        if (measured->delta > 8)
            return decisionFromDelta(measured->delta, n.h, n.w, inset);
        return Decision::skip();
    }
    if (expected)
        return decisionFromDelta(*expected, n.h, n.w, inset);
    return Decision::skip();
}

} // namespace

QImage ScrollImageStitcher::stitch(
    const QList<ScrollCaptureFrame>& frames, double, const Progress& onProgress, std::optional<Stop>* stop)
{
    if (stop)
        stop->reset();
    if (frames.isEmpty())
        return QImage();
    if (frames.size() == 1)
        return frames.first().image;
    const Plan planned = plan(frames, onProgress);
    if (stop)
        *stop = planned.stop;
    return compose(frames, planned.pieces);
}

ScrollImageStitcher::Plan ScrollImageStitcher::plan(const QList<ScrollCaptureFrame>& frames, const Progress& onProgress)
{
    Plan result;
    if (frames.isEmpty() || frames.first().image.isNull())
        return result;
    const int count = int(frames.size());
    // The frame the next one is measured against, and the row of it where the joined picture
    // ends for now: the rows below (its fixed bottom rows) come last, once.
    int reference = 0;
    auto referenceProfile = ScrollStepMatch::profile(frames.first().image);
    const int width = frames.first().image.width();
    const int height = frames.first().image.height();
    int joinedEnd = height;
    result.pieces.append({ 0, QRect(0, 0, width, height) });
    for (int i = 1; i < count; ++i) {
        if (onProgress && !onProgress(i, count)) {
            result.cancelled = true;
            break;
        }
        auto nextProfile = ScrollStepMatch::profile(frames[i].image);
        const ScrollStepMatch match = ScrollStepMatch::measure(*referenceProfile, *nextProfile);
        if (match.kind == ScrollStepMatch::Kind::noOverlap || match.kind == ScrollStepMatch::Kind::ambiguous) {
            result.stop = Stop { i, match.kind };
            quorlinLog(QStringLiteral("Quorlin stitch: frame %1 of %2 cannot be joined (%3): the picture ends at frame %4")
                           .arg(i)
                           .arg(count)
                           .arg(match.kind == ScrollStepMatch::Kind::noOverlap ? QStringLiteral("no overlap")
                                                                               : QStringLiteral("ambiguous"))
                           .arg(reference));
            break;
        }
        if (match.kind != ScrollStepMatch::Kind::moved)
            continue; // nothing new, or back over what is joined: the reference stays
        // The reference's own rows stop above what is now known to stay at the bottom.
        Piece& last = result.pieces.last();
        const int keptEnd = std::max(last.rect.top(), std::min(joinedEnd, height - match.footer));
        last.rect.setBottom(keptEnd - 1);
        joinedEnd = keptEnd;
        // The next frame's rows below the joined ones, down to its fixed bottom rows.
        const int from = joinedEnd - match.delta;
        const int to = height - match.footer;
        if (from >= to)
            continue;
        result.pieces.append({ i, QRect(0, from, width, to - from) });
        quorlinLog(QStringLiteral("Quorlin stitch: frame %1 moved %2 rows (fixed top %3, bottom %4)")
                       .arg(i)
                       .arg(match.delta)
                       .arg(match.header)
                       .arg(match.footer));
        reference = i;
        referenceProfile = std::move(nextProfile);
        joinedEnd = to;
    }
    if (joinedEnd < height)
        result.pieces.append({ reference, QRect(0, joinedEnd, width, height - joinedEnd) });
    // Empty pieces (a reference cut to nothing) add nothing.
    result.pieces.removeIf([](const Piece& piece) { return piece.rect.isEmpty(); });
    return result;
}

QImage ScrollImageStitcher::compose(const QList<ScrollCaptureFrame>& frames, const QList<Piece>& pieces)
{
    int width = 0;
    qint64 height = 0;
    for (const Piece& piece : pieces) {
        if (piece.frame < 0 || piece.frame >= frames.size())
            return QImage();
        width = std::max(width, piece.rect.width());
        height += piece.rect.height();
    }
    if (width <= 0 || height <= 0)
        return QImage();
    // One canvas for all pieces: the same pixels as appending each below the image joined so
    // far, without drawing the growing image again for every frame.
    if (height > 32767 * 4 || qint64(width) * height > (qint64(1) << 31) / 4)
        return QImage();
    QImage canvas(width, int(height), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return QImage();
    canvas.fill(Qt::transparent);
    int y = 0;
    int converted = -1;
    QImage image;
    for (const Piece& piece : pieces) {
        if (piece.frame != converted) {
            image = frames[piece.frame].image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            converted = piece.frame;
        }
        const QRect rect = piece.rect.intersected(image.rect());
        const std::size_t bytes = std::size_t(rect.width()) * 4;
        for (int row = 0; row < rect.height(); ++row) {
            std::memcpy(
                canvas.scanLine(y + row), image.constScanLine(rect.y() + row) + std::size_t(rect.x()) * 4, bytes);
        }
        y += rect.height();
    }
    return y == canvas.height() ? canvas : canvas.copy(0, 0, width, y);
}

ScrollImageStitcher::AppendDecision ScrollImageStitcher::appendDecision(
    const QImage& previous, const QImage& next, std::optional<int> expectedDelta, double searchRatio)
{
    const QImage p = as32Bit(previous);
    const QImage n = as32Bit(next);
    if (n.isNull())
        return AppendDecision::skip();
    return decide(whole(p), whole(n), expectedDelta, searchRatio);
}

ScrollImageStitcher::AppendDecision ScrollImageStitcher::appendDecisionFromAppendDelta(
    int delta, const QImage& next, std::optional<int> staticTopInset)
{
    return decisionFromDelta(delta, next.height(), next.width(), staticTopInset);
}

std::optional<ScrollImageStitcher::DetectedDelta> ScrollImageStitcher::detectedVerticalScrollDelta(
    const QImage& previous, const QImage& next, double searchRatio, quint64 validationThreshold)
{
    const QImage p = as32Bit(previous);
    const QImage n = as32Bit(next);
    return detectedDelta(whole(p), whole(n), searchRatio, validationThreshold);
}

std::optional<ScrollImageStitcher::DeltaCandidate> ScrollImageStitcher::detectSADScrollDelta(
    const QImage& previous, const QImage& next, double searchRatio, quint64 validationThreshold)
{
    const QImage p = as32Bit(previous);
    const QImage n = as32Bit(next);
    return detectSAD(whole(p), whole(n), searchRatio, validationThreshold);
}

std::optional<int> ScrollImageStitcher::detectedStaticTopInset(
    const QImage& previous, const QImage& next, double maxRatio)
{
    const QImage p = as32Bit(previous);
    const QImage n = as32Bit(next);
    return staticTopInset(whole(p), whole(n), maxRatio);
}

quint64 ScrollImageStitcher::overlapMSE(const QImage& previous, const QImage& next, int overlapHeight)
{
    const QImage p = as32Bit(previous);
    const QImage n = as32Bit(next);
    return ::overlapMSE(whole(p), whole(n), overlapHeight);
}

std::optional<ScrollImageStitcher::DeltaCandidate> ScrollImageStitcher::preferredDeltaCandidate(
    const QList<DeltaCandidate>& candidates, int imageHeight)
{
    return preferred(candidates, imageHeight);
}

bool ScrollImageStitcher::isPlausibleDelta(int delta, int imageHeight)
{
    return plausible(delta, imageHeight);
}

std::optional<float> ScrollImageStitcher::featurePrintDistance(const QImage&, const QImage&)
{
    return std::nullopt;
}

bool ScrollImageStitcher::framesAreNearDuplicate(
    const QImage& a, const QImage& b, quint64 threshold, double headerSkipRatio, double footerSkipRatio)
{
    const QImage first = as32Bit(a);
    const QImage second = as32Bit(b);
    if (const auto moved = detectedDelta(whole(first), whole(second), 0.4, 1400)) {
        quorlinLog(
            QStringLiteral("Quorlin stitch: scroll candidate delta=%1 via %2").arg(moved->delta).arg(moved->source));
        if (moved->delta >= 8) {
            quorlinLog(QStringLiteral("Quorlin stitch: scroll detected delta=%1 → non-duplicate").arg(moved->delta));
            return false;
        }
    }
    const auto distance = featurePrintDistance(first, second);
    if (!distance) {
        quorlinLog(QStringLiteral("Quorlin stitch: FeaturePrint fallback failed."));
    } else {
        quorlinLog(QStringLiteral("Quorlin stitch: FeaturePrint distance=%1 strong=0.08 candidate=0.35")
                       .arg(double(*distance), 0, 'f', 4));
        if (*distance < 0.08f) {
            quorlinLog(QStringLiteral("Quorlin stitch: FeaturePrint strong duplicate → DUP"));
            return true;
        }
    }
    const int width = std::min(first.width(), second.width());
    if (first.isNull() || second.isNull() || width < 16 || first.height() != second.height())
        return false;
    const int h = first.height();
    const int top = std::max(int(headerSkipRatio * h), 0);
    const int end = std::max(h - int(footerSkipRatio * h), top + 1);
    quint64 all = 0;
    quint64 allSamples = 0;
    quint64 informative = 0;
    quint64 informativeSamples = 0;
    for (int y = top; y < std::min(end, h); y += 8) {
        const auto* la = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < width; x += 8) {
            const int va = greyOf(la[x]);
            const int vb = greyOf(lb[x]);
            const quint64 d = quint64((va - vb) * (va - vb));
            all += d;
            ++allSamples;
            if ((va >= 245 && vb >= 245) || (va <= 10 && vb <= 10))
                continue;
            informative += d;
            ++informativeSamples;
        }
    }
    const quint64 mse = informativeSamples >= 128 ? informative / informativeSamples
        : allSamples                              ? all / allSamples
                                                  : largest;
    const bool duplicate = mse < threshold;
    const QString verdict = duplicate ? QStringLiteral("DUP") : QStringLiteral("DIFF");
    if (distance && *distance < 0.35f) {
        quorlinLog(
            QStringLiteral("Quorlin stitch: FeaturePrint candidate + MSE=%1 threshold=%2 informativeSamples=%3 → %4")
                .arg(mse)
                .arg(threshold)
                .arg(informativeSamples)
                .arg(verdict));
    } else {
        quorlinLog(QStringLiteral("Quorlin stitch: MSE=%1 threshold=%2 informativeSamples=%3 → %4")
                       .arg(mse)
                       .arg(threshold)
                       .arg(informativeSamples)
                       .arg(verdict));
    }
    return duplicate;
}

bool ScrollImageStitcher::framesAreVisiblyDifferentFast(
    const QImage& a, const QImage& b, quint64 threshold, double headerSkipRatio, double footerSkipRatio)
{
    const QImage first = as32Bit(a);
    const QImage second = as32Bit(b);
    if (first.isNull() || second.isNull())
        return true;
    const int smaller = std::min(first.width(), second.width());
    if (smaller < 16)
        return true;
    const int width = std::min(smaller, 320);
    const int h = std::min(first.height(), second.height());
    if (h < 16)
        return true;
    const int top = std::max(int(headerSkipRatio * h), 0);
    const int end = std::max(h - int(footerSkipRatio * h), top + 1);
    const int step = h < 1080 ? 6 : h / 180;
    // Only the sampled rows are read: the test runs on the GUI thread for every tick.
    const View va = whole(first);
    const View vb = whole(second);
    quint64 sum = 0;
    quint64 samples = 0;
    const int columns = (width + 3) / 4;
    std::vector<int> sa(columns);
    std::vector<int> sb(columns);
    for (int c = 0; c < columns; ++c) {
        const qint64 x = qint64(c) * 4;
        sa[c] = int(((2 * x + 1) * va.w) / (2 * qint64(width)));
        sb[c] = int(((2 * x + 1) * vb.w) / (2 * qint64(width)));
    }
    for (int y = top; y < std::min(end, h); y += step) {
        const auto* la = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int c = 0; c < columns; ++c) {
            const int d = greyOf(la[sa[c]]) - greyOf(lb[sb[c]]);
            sum += quint64(d * d);
        }
        samples += quint64(columns);
    }
    const quint64 mean = samples ? sum / samples : largest;
    return mean >= threshold;
}
