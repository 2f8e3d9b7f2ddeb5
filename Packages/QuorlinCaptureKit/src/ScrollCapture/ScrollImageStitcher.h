#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <QuorlinCaptureKit/ScrollCapture/ScrollStepMatch.h>

#include <functional>
#include <optional>

// One kept grab of a scrolling capture: the grabbed rectangle in pixels and the scroll distance
// (image pixels) the capture loop expected since the previous kept frame, when it measured one.
struct ScrollCaptureFrame {
    QImage image;
    std::optional<int> expectedScrollDelta;
};

// Joins the frames of a scrolling capture into one tall image. For every next frame it measures
// how many rows the content moved up since the previous one (a template search on greyscale
// samples, validated by the overlap's mean squared difference), cuts the newly revealed strip
// off the bottom of the next frame and appends it. A fixed header (rows that stay while the rest
// moves) is kept once. The capture loop uses the same measurements to decide whether a new grab
// shows something new. No state: every function depends only on its arguments; any thread.
//
// The measurements read greyscale samples of each image scaled horizontally to a working width
// (nearest column, grey = (11 R + 16 G + 5 B) / 32); the thresholds below are set against that.
class ScrollImageStitcher {
public:
    ScrollImageStitcher() = delete;

    struct DeltaCandidate {
        int delta = 0;
        quint64 error = 0;
        QString source;
    };

    struct AppendDecision {
        enum class Kind { append, appendWholeFrame, skip };
        Kind kind = Kind::skip;
        // For `append`: the part of the next frame to append (full width, down to its bottom).
        QRect rect;

        static AppendDecision skip() { return {}; }
        static AppendDecision wholeFrame() { return { Kind::appendWholeFrame, QRect() }; }
        static AppendDecision append(const QRect& rect) { return { Kind::append, rect }; }
        bool operator==(const AppendDecision&) const = default;
    };

    struct DetectedDelta {
        int delta = 0;
        QString source;
    };

    // Called before each frame after the first with (index, count); false stops the stitch,
    // which then answers what it has joined so far.
    using Progress = std::function<bool(int index, int count)>;

    static constexpr quint64 noComparison = ~quint64(0);

    // Where a stitch ended before its last frame: the frame that could not be joined to the one
    // before it, and why (the content jumped further than one frame, or the overlap fits more
    // than one shift).
    struct Stop {
        int frame = 0;
        ScrollStepMatch::Kind reason = ScrollStepMatch::Kind::noOverlap;
        bool operator==(const Stop&) const = default;
    };

    // Rows of one frame that go into the joined picture, in order.
    struct Piece {
        int frame = 0;
        QRect rect;
        bool operator==(const Piece&) const = default;
    };
    struct Plan {
        QList<Piece> pieces;
        std::optional<Stop> stop;
        // The progress function asked to stop.
        bool cancelled = false;
    };

    // Null without frames; the first frame's image for one frame. The picture never repeats or
    // leaves out rows: each frame is joined by the shift its pixels prove (ScrollStepMatch); a
    // frame that shows nothing new, or went back, is passed over, and at a frame that cannot be
    // joined without doubt the picture ends (its fixed bottom rows, such as a pager's prompt,
    // below it) and `stop` says where.
    static QImage stitch(const QList<ScrollCaptureFrame>& frames, double searchRatio, const Progress& onProgress = {},
        std::optional<Stop>* stop = nullptr);

    // The pieces stitch() joins, without composing them. Used by stitch() and by the benchmark.
    static Plan plan(const QList<ScrollCaptureFrame>& frames, const Progress& onProgress = {});
    // Joins the planned pieces into one image (composition only).
    static QImage compose(const QList<ScrollCaptureFrame>& frames, const QList<Piece>& pieces);

    static AppendDecision appendDecision(
        const QImage& previous, const QImage& next, std::optional<int> expectedDelta, double searchRatio);
    static AppendDecision appendDecisionFromAppendDelta(
        int delta, const QImage& next, std::optional<int> staticTopInset);
    static std::optional<DetectedDelta> detectedVerticalScrollDelta(
        const QImage& previous, const QImage& next, double searchRatio, quint64 validationThreshold);
    static std::optional<DeltaCandidate> detectSADScrollDelta(
        const QImage& previous, const QImage& next, double searchRatio, quint64 validationThreshold);
    static std::optional<int> detectedStaticTopInset(const QImage& previous, const QImage& next, double maxRatio);
    static quint64 overlapMSE(const QImage& previous, const QImage& next, int overlapHeight);
    static std::optional<DeltaCandidate> preferredDeltaCandidate(
        const QList<DeltaCandidate>& candidates, int imageHeight);
    static bool isPlausibleDelta(int delta, int imageHeight);
    // Linux offers no image feature-print service: always none, so the near-duplicate test
    // decides by its pixel comparison alone.
    static std::optional<float> featurePrintDistance(const QImage& a, const QImage& b);
    static bool framesAreNearDuplicate(
        const QImage& a, const QImage& b, quint64 threshold, double headerSkipRatio, double footerSkipRatio);
    static bool framesAreVisiblyDifferentFast(
        const QImage& a, const QImage& b, quint64 threshold, double headerSkipRatio, double footerSkipRatio);
};
