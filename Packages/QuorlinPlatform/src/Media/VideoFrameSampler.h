#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

// Pictures of one movie at exact times, for exports that sample a video: the frame on screen at
// each asked time (the last frame starting at or before it), upright as the file's display matrix
// says and scaled to fit a size. Asking for rising times decodes straight on; a time behind the
// last one, or far ahead, seeks to the key frame before it. Only plain local movie files are
// opened. Use from one thread.
class VideoFrameSampler {
public:
    ~VideoFrameSampler();

    // How many threads decode the movie.
    enum class Decoding {
        // As many as the decoder picks for the machine (one per core): an export that walks the
        // whole movie and waits for it.
        allCores,
        // One: pictures asked one at a time in the background (an editor's film strip, its still
        // frames). Each picture comes after fewer frames in flight, and the decoder's per-thread
        // copies of its state and pictures (about a quarter of the processor time a short 1080p
        // movie takes) are saved.
        oneThread,
    };

    // None when the file cannot be read or has no picture.
    static std::unique_ptr<VideoFrameSampler> open(const QString& path, Decoding decoding = Decoding::allCores);

    // The picture size as stored (before any display matrix).
    QSize naturalSize() const;
    // Seconds; 0 when the file does not say.
    double duration() const;
    double nominalFrameRate() const;

    // The frame shown at `seconds`, fitted into `maximumSize` (empty: natural size), RGB32.
    std::optional<QImage> frameAt(double seconds, const QSize& maximumSize = {});

private:
    VideoFrameSampler();
    struct State;
    std::unique_ptr<State> state_;
};
