#include "Recorder/RecordingPlanner.h"

#include <algorithm>
#include <cmath>

namespace RecordingPlanner {

int h264BitRate(int width, int height, int frameRate)
{
    const double factor = std::max(double(frameRate) / 60.0, 0.6);
    const double bits = factor * 6.0 * double(qint64(width) * qint64(height));
    const double truncated = std::trunc(bits);
    if (truncated >= 2147483647.0)
        return 2147483647;
    return std::max(2000000, int(truncated));
}

Dimensions dimensions(int width, int height, double scale)
{
    auto side = [scale](int value) {
        int v = int(std::floor(scale * value));
        if (v % 2)
            v -= 1;
        return v < 16 ? 16 : v / 16 * 16;
    };
    Dimensions result;
    result.width = side(width);
    result.height = side(height);
    result.macroblocks = (result.width / 16) * (result.height / 16);
    return result;
}

VideoEncodingPlan h264EncodingPlan(int width, int height, RecordingResolutionCap cap, int frameRate)
{
    const int w = std::max(width, 2);
    const int h = std::max(height, 2);
    const double longEdge = std::max(w, h);
    const double target = maxLongEdge(cap) ? double(*maxLongEdge(cap)) : longEdge;
    double scale = std::min(target / longEdge, 1.0);
    Dimensions candidate = dimensions(w, h, scale);
    const int budget = maxMacroblocks(cap);
    while (budget < candidate.macroblocks && scale > 0.05) {
        scale *= std::sqrt(double(budget) / double(candidate.macroblocks)) * 0.995;
        candidate = dimensions(w, h, scale);
    }
    return { candidate.width, candidate.height, h264BitRate(candidate.width, candidate.height, frameRate), frameRate };
}

QSize plannedOutputDimensions(int width, int height, RecordingResolutionCap cap, RecordingFrameRate frameRate)
{
    const VideoEncodingPlan plan = h264EncodingPlan(width, height, cap, rawValue(frameRate));
    return { plan.width, plan.height };
}

std::optional<SourceRectPlan> pixelAlignedSourceRect(const QRectF& rect, double scale, const QRectF& bounds)
{
    const QRectF r = rect.normalized() & bounds;
    if (r.isNull() || r.width() <= 0 || r.height() <= 0)
        return std::nullopt;
    const int maxW = std::max(2, int(std::floor(scale * bounds.width())));
    const int maxH = std::max(2, int(std::floor(scale * bounds.height())));
    int x0 = std::max(0, int(std::floor(scale * (r.left() - bounds.left()))));
    int y0 = std::max(0, int(std::floor(scale * (r.top() - bounds.top()))));
    int x1 = std::min(maxW, int(std::ceil(scale * (r.right() - bounds.left()))));
    int y1 = std::min(maxH, int(std::ceil(scale * (r.bottom() - bounds.top()))));
    if (x0 >= x1)
        x1 = std::min(x0 + 2, maxW);
    if (y0 >= y1)
        y1 = std::min(y0 + 2, maxH);
    int w = std::max(2, x1 - x0);
    int h = std::max(2, y1 - y0);
    if (w % 2)
        w = x0 + w + 1 <= maxW ? w + 1 : w - 1;
    if (h % 2)
        h = y0 + h + 1 <= maxH ? h + 1 : h - 1;
    w = std::clamp(w, 2, maxW);
    h = std::clamp(h, 2, maxH);
    x0 = std::max(0, std::min(x0, maxW - w));
    y0 = std::max(0, std::min(y0, maxH - h));
    SourceRectPlan plan;
    plan.rect = QRectF(bounds.left() + x0 / scale, bounds.top() + y0 / scale, w / scale, h / scale);
    plan.pixelWidth = w;
    plan.pixelHeight = h;
    return plan;
}

AudioOutputSettings audioOutputSettings(double sampleRate, int channels)
{
    return { sampleRate, channels < 2 ? 1 : 2, 128000 };
}

} // namespace RecordingPlanner
