#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

// Reads single still frames out of movie files (MP4, MOV, M4V), for thumbnails. Thread-safe:
// every call opens the file on its own, so worker threads may call it at the same time.
class VideoFrameReader {
public:
    // What one read may cost: files with larger frames are refused, and a seek gives up after
    // this many packets without reaching the wanted time.
    static constexpr int maximumFrameSide = 16384;
    static constexpr qint64 maximumFramePixels = 8192LL * 8192LL;
    static constexpr int maximumPacketsPerSeek = 900;

    virtual ~VideoFrameReader() = default;

    // The frame shown at `seconds` (the frame at or just after that time), turned upright as the
    // file's display matrix says and scaled down, proportions kept, to fit inside `maximumSize`
    // (never enlarged; an empty size means no limit). None when the file cannot be read, has no
    // video, or the time lies past its end.
    virtual std::optional<QImage> frameAt(const QString& path, double seconds, const QSize& maximumSize) = 0;

    // The implementation in use: the Linux one, or the fake when the platform runs on fakes.
    static VideoFrameReader& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<VideoFrameReader> reader);
};
