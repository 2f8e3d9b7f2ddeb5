#pragma once

#include <QuorlinRecordingKit/Trim/MediaTimeRange.h>

#include <optional>

// The animated GIF export of the video trim editor.
class GIFExporter {
public:
    GIFExporter() = delete;

    struct Options {
        int fps = 12;
        double maxWidth = 720;
        // None: the whole video from time zero.
        std::optional<MediaTimeRange> timeRange;
    };
};
