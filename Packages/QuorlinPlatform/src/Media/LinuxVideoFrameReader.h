#pragma once

#include <QuorlinPlatform/Media/VideoFrameReader.h>

// Reads frames with FFmpeg's libavformat and libavcodec, scaling with libswscale.
class LinuxVideoFrameReader : public VideoFrameReader {
public:
    std::optional<QImage> frameAt(const QString& path, double seconds, const QSize& maximumSize) override;
};
