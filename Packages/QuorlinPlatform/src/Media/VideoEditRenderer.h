#pragma once

#include <QuorlinPlatform/Platform/SystemFailure.h>

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// Renders an edit of one movie file into a new MP4: the given stretches of the source, in the
// given order, placed back to back. Every stretch starts with the frame shown at its start (the
// decoder runs from the key frame before it and drops what comes earlier), so cuts are exact to
// the frame; the picture is re-encoded with libx264 and every audio track with AAC, each cut alike.
// The source's display matrix is copied and the index is put first (faststart).
//
// Only plain local files of known movie formats are opened. Blocking: run it off the GUI thread.
class VideoEditRenderer {
public:
    // The encoder settings every render uses.
    static constexpr int crf = 18;
    static constexpr const char* preset = "veryfast";
    static constexpr int audioBitRate = 192000;
    // Files whose frames are larger than this are refused.
    static constexpr int maximumFrameSide = 16384;

    // Seconds of the source; start inclusive, end exclusive.
    struct Range {
        double start = 0;
        double end = 0;
    };

    // Draws one output frame: `source` is the picture shown at that moment (RGB32, natural size),
    // `seconds` the frame's time in the output. Returns the frame to encode (same size).
    using FrameTransform = std::function<QImage(const QImage& source, double seconds)>;

    struct Options {
        // Only with a transform: frames per second of the output; every output frame shows the
        // source frame on screen at its time. Without a transform the source's frames pass as
        // they are, at their own times.
        int frameRate = 30;
        FrameTransform transform;
        // Written with the fraction done (0..1) while the render runs; may be polled from any thread.
        std::atomic<double>* progress = nullptr;
        // Set from any thread to stop the render between two packets; it then fails as cancelled.
        const std::atomic<bool>* cancelled = nullptr;
    };

    struct Result {
        bool ok = false;
        // What went wrong, in the library's words, for the log.
        QString error;
        // What it means to the user (a full disk, no permission…).
        SystemFailure failure = SystemFailure::other;
        // The edit held nothing to render (no stretch of positive length inside the source).
        bool emptyEdit = false;
        // Stopped by `Options::cancelled`; the output file is left half written for the caller.
        bool cancelled = false;
    };

    // Writes the MP4 to `outputPath` (whatever its extension), creating or overwriting that file.
    static Result render(
        const QString& sourcePath, const QString& outputPath, const std::vector<Range>& ranges, const Options& options);

    // Facts about a movie, for the editors: none when it cannot be opened.
    struct Info {
        double duration = 0;
        int width = 0;
        int height = 0;
        double frameRate = 0;
        int audioTracks = 0;
        bool hasVideo = false;
    };
    static std::optional<Info> probe(const QString& path);
};
