#pragma once

#include <QuorlinRecordingKit/Trim/MediaTimeRange.h>

#include <QList>
#include <QString>

#include <atomic>
#include <optional>

// The edit of a recording: its kept stretches, in the order they are played.
struct RecordingComposition {
    QString sourcePath;
    QList<MediaTimeRange> ranges;
    double duration() const;
    // Output seconds → source seconds (the end of the edit maps to the end of its last stretch).
    double sourceTime(double outputSeconds) const;
};

// The cut-MP4 export of the video trim editor: renders the kept stretches of a recording back to
// back, re-encoded so that every stretch starts on the frame shown at its start. Stateless;
// saveKeepRanges blocks, so callers run it off the GUI thread.
class RecordingTrimmer {
public:
    RecordingTrimmer() = delete;

    struct TrimError {
        enum class Kind { exportFailed, sessionFailed, compositionFailed };
        Kind kind = Kind::exportFailed;
        // exportFailed: what went wrong, or "unknown".
        QString reason;

        QString localizedDescription() const;
        bool operator==(const TrimError&) const = default;
    };
    struct Result {
        std::optional<QString> path;
        std::optional<TrimError> error;
    };

    // "<stem> (trimmed).<ext>" in the capture folder (the same name every time).
    static QString defaultTrimOutputURL(const QString& sourcePath);

    // The stretches of positive length, in the given order; compositionFailed when none is left.
    static std::optional<RecordingComposition> makeComposition(
        const QString& videoPath, const QList<MediaTimeRange>& keepRanges, std::optional<TrimError>* error = nullptr);

    // Renders into a hidden temporary file beside the output and only on success puts it in the
    // output's place, replacing an earlier export of that name: a failure leaves the old file as
    // it was. Never replaces a folder, nor the source itself. `progress` (0..1) is written while
    // it runs; setting `cancelled` (any thread) stops it, removing the temporary file.
    static Result saveKeepRanges(const QString& videoPath, const QString& outputPath,
        const QList<MediaTimeRange>& keepRanges, std::atomic<double>* progress = nullptr,
        const std::atomic<bool>* cancelled = nullptr);

    // The final step of every video export: moves the finished `temporaryPath` to `outputPath`
    // unless that is a folder or the source; on failure removes the temporary file.
    static std::optional<TrimError> publish(
        const QString& temporaryPath, const QString& outputPath, const QString& sourcePath);
    // A hidden, unique, empty file in the output's folder for an export to write into; none when
    // the folder cannot take one.
    static std::optional<QString> makeTemporaryBeside(const QString& outputPath, QString* error);
};
