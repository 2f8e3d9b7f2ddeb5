#pragma once

#include <QuorlinRecordingKit/Presets/RecordingFrameRate.h>
#include <QuorlinRecordingKit/Presets/RecordingResolutionCap.h>

#include <QRectF>
#include <QSize>

#include <optional>

// The recorder's output plan as pure functions: the even pixel rectangle of a region, the video
// size within a cap's long edge and macroblock budget, its bit rate, and the audio settings.
// Any thread.
namespace RecordingPlanner {

struct VideoEncodingPlan {
    int width = 0;
    int height = 0;
    int bitRate = 0;
    int frameRate = 0;

    bool operator==(const VideoEncodingPlan&) const = default;
};

struct Dimensions {
    int width = 0;
    int height = 0;
    int macroblocks = 0;
};

struct SourceRectPlan {
    QRectF rect; // points, in the bounds' space
    int pixelWidth = 0;
    int pixelHeight = 0;
};

struct AudioOutputSettings {
    double sampleRate = 48000;
    int channels = 1; // 1 or 2
    int bitRate = 128000; // AAC

    bool operator==(const AudioOutputSettings&) const = default;
};

// max(frameRate / 60, 0.6) x 6 x width x height, truncated, at least 2000000.
int h264BitRate(int width, int height, int frameRate);
// Each side: floor(scale x side), made even, down to a multiple of 16, at least 16.
Dimensions dimensions(int width, int height, double scale);
// The size within the cap's long edge (never enlarged), shrunk until its macroblocks fit the
// budget (or the scale reaches 0.05); with its bit rate at `frameRate`.
VideoEncodingPlan h264EncodingPlan(int width, int height, RecordingResolutionCap cap, int frameRate);
QSize plannedOutputDimensions(int width, int height, RecordingResolutionCap cap, RecordingFrameRate frameRate);
// The rectangle snapped outward to whole pixels at `scale`, both pixel sides even and at least 2,
// within `bounds`; nothing when the rectangle misses the bounds.
std::optional<SourceRectPlan> pixelAlignedSourceRect(const QRectF& rect, double scale, const QRectF& bounds);
// AAC at 128 kbit/s: 1 channel below 2, else 2.
AudioOutputSettings audioOutputSettings(double sampleRate, int channels);

} // namespace RecordingPlanner
