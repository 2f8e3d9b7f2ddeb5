#pragma once

#include <QuorlinRecordingKit/Recorder/ClickSidecar.h>
#include <QuorlinRecordingKit/Trim/MediaTimeRange.h>

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <atomic>
#include <optional>

// The export of the video trim editor that zooms in on the recorded clicks: a schedule of
// keyframes that pushes in on each burst of clicks, holds and pulls back out, drawn frame by
// frame onto the recording and re-encoded with its audio. Stateless; the export blocks.
class AutoZoomComposer {
public:
    AutoZoomComposer() = delete;

    struct Options {
        double zoomFactor = 1.8;
        double holdSeconds = 1.5;
        double transitionSeconds = 0.35;
    };

    // One keyframe: from `t` (output seconds) the picture is magnified `zoom` times around
    // `center` (video pixels, origin top left).
    struct State {
        double t = 0;
        double zoom = 1;
        QPointF center;
        bool operator==(const State&) const = default;
    };

    struct ComposerError {
        enum class Kind { exportFailed, noClicks, noVideoTrack, sessionFailed };
        Kind kind = Kind::exportFailed;
        QString reason;

        QString localizedDescription() const;
        bool operator==(const ComposerError&) const = default;
    };
    struct Result {
        std::optional<QString> path;
        std::optional<ComposerError> error;
    };

    static QString sidecarURL(const QString& videoPath);
    static bool hasSidecar(const QString& videoPath);
    // The sidecar's clicks; none when it is missing or unreadable.
    static std::optional<QList<ClickEvent>> loadClicks(const QString& videoPath);

    // Keyframes for clicks already on the output time line; never empty.
    static QList<State> makeSchedule(
        const QList<ClickEvent>& clicks, double duration, const Options& options, const QSizeF& renderSize);
    // The keyframe's centre moved just far enough from the edges that the magnified picture
    // covers the whole frame (a click near a corner zooms in on that corner, with no band beyond
    // the picture's edge).
    static QPointF clampedCenter(const State& state, const QSizeF& renderSize);
    // The picture's map at one keyframe: the clamped centre lands in the middle of the frame,
    // magnified.
    static QTransform transform(const State& state, const QSizeF& renderSize);
    // The map at output time `t`: between two keyframes the two maps mixed linearly (a ramp),
    // after the last keyframe its map. Each keyframe's map covers the frame, and so does every
    // mix of two of them.
    static QTransform transformAt(const QList<State>& schedule, double t, const QSizeF& renderSize);
    // round(nominal) but at least 24; 30 when the file states no rate.
    static int outputFrameRate(double nominalFrameRate);

    // Renders `sourceTimeRange` (the whole recording when none) with the zoom, into a hidden
    // temporary file that replaces an earlier export of that name only once complete. Setting
    // `cancelled` (any thread) stops it: the temporary file goes and it fails with `exportFailed`.
    static Result exportVideo(const QString& videoPath, const QString& outputPath, const Options& options,
        std::optional<MediaTimeRange> sourceTimeRange, std::atomic<double>* progress = nullptr,
        const std::atomic<bool>* cancelled = nullptr);
};
