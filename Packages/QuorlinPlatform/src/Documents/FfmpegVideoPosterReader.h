#pragma once

#include <QuorlinPlatform/Documents/VideoPosterReader.h>

// VideoPosterReader on FFmpeg (libavformat, libavcodec, libswscale). Every blocking read is
// bounded by the limit through FFmpeg's interrupt callback.
class FfmpegVideoPosterReader : public VideoPosterReader {
public:
    QImage posterImage(const QString& path, const QSize& maxSize, std::chrono::milliseconds limit,
        const std::function<bool()>& cancelled) override;
};
