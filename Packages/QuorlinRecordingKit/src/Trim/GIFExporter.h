#pragma once

#include <QuorlinRecordingKit/Trim/MediaTimeRange.h>

#include <QSize>
#include <QString>

#include <atomic>
#include <optional>

struct RecordingComposition;

// The animated GIF export of the video trim editor: frames sampled at a fixed rate at their
// exact times, scaled down to a largest width, looping forever. GIF counts delays in hundredths of
// a second, which 1 / fps seldom is: each frame's delay runs from its own time to the next
// frame's, both rounded to hundredths (12 fps alternates 8 and 9), so the GIF lasts as long as
// its frames do, within one frame of its selection. Stateless; the exports block, so callers run them off the GUI thread.
class GIFExporter {
public:
    GIFExporter() = delete;

    struct Options {
        int fps = 12;
        double maxWidth = 720;
        // None: the whole video from time zero.
        std::optional<MediaTimeRange> timeRange;
    };

    struct ExportError {
        enum class Kind { invalidAsset, destinationFailed, frameFailed };
        Kind kind = Kind::invalidAsset;
        QString reason;

        QString localizedDescription() const;
        bool operator==(const ExportError&) const = default;
    };
    struct Result {
        std::optional<QString> path;
        std::optional<ExportError> error;
    };

    // "<stem>.gif" in the capture folder.
    static QString defaultOutputURL(const QString& sourcePath);

    // Samples the edit (its own time line, from 0) and writes the GIF: into a hidden temporary
    // file beside the output that replaces an earlier GIF of that name only once complete.
    // `progress` gets (i + 1) / frame count after each frame written; setting `cancelled` (any
    // thread) stops it before the next frame, removing the temporary file.
    static Result exportComposition(const RecordingComposition& composition, const QString& outputPath,
        const Options& options, std::atomic<double>* progress = nullptr, const std::atomic<bool>* cancelled = nullptr);
    // The same for a whole movie file.
    static Result exportFile(const QString& videoPath, const QString& outputPath, const Options& options,
        std::atomic<double>* progress = nullptr);

    // trunc(duration × fps), at least 1.
    static int frameCount(double durationSeconds, int fps);
    // The natural size scaled by min(maxWidth / width, 1), each side floored.
    static QSize scaledSize(const QSize& natural, double maxWidth);
    // How long a frame shown from `shownFrom` until `shownUntil` (seconds of the selection) stays,
    // in GIF's unit: the two times rounded to hundredths of a second, apart (at least 1).
    static int delayCentiseconds(double shownFrom, double shownUntil);
};
