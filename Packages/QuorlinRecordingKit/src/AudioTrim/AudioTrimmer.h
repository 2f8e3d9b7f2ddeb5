#pragma once

#include <QuorlinRecordingKit/Trim/MediaTimeRange.h>

#include <QList>
#include <QString>

#include <optional>

// Writes the kept ranges of an audio file back to back as a new AAC file (.m4a). Stateless;
// saveKeepRanges blocks, so callers run it off the GUI thread.
class AudioTrimmer {
public:
    AudioTrimmer() = delete;

    struct TrimError {
        enum class Kind { exportFailed, sessionFailed, noAudioTrack };
        Kind kind = Kind::exportFailed;
        // exportFailed: what went wrong, or "unknown".
        QString reason;

        QString localizedDescription() const;
        bool operator==(const TrimError&) const = default;
    };
    struct Result {
        // The file written (the requested name, or the next free one when another file took it).
        std::optional<QString> path;
        std::optional<TrimError> error;
    };

    // Bit rate of the output when the source is not AAC or does not state its own.
    static constexpr int defaultBitRate = 192000;
    // Ranges of this many ticks (0.01 s) or fewer are left out.
    static constexpr qint64 shortestRangeTicks = 6;

    // "<stem> Trimmed.m4a" beside the source, else "<stem> Trimmed N.m4a" from 2 up: the first
    // name at which nothing (no file, folder or link) exists. Creates nothing.
    static QString defaultTrimOutputURL(const QString& sourcePath);

    // Decodes the first audio stream and encodes the ranges in the given order at the source's
    // rate and channels (more than two are mixed to stereo). The file is written under a hidden
    // temporary name beside the output and moved in without replacing anything: when the name was
    // taken meanwhile, the next free one ("<stem> N.m4a") is used. A failure leaves nothing behind.
    static Result saveKeepRanges(
        const QString& audioPath, const QString& outputPath, const QList<MediaTimeRange>& keepRanges);

    // `path` when nothing exists there, else "<stem> 2.m4a", "<stem> 3.m4a", ...
    static QString freeNameLike(const QString& path);
};
