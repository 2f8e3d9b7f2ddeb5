#include <QuorlinRecordingKit/AudioTrim/AudioWaveformAnalyzer.h>

#include <QuorlinPlatform/Media/AudioFileReader.h>

#include <algorithm>
#include <cmath>

namespace {

QList<double> placeholder(int count)
{
    return QList<double>(std::max(count, AudioWaveformAnalyzer::minimumCount), AudioWaveformAnalyzer::placeholderLevel);
}

} // namespace

QList<double> AudioWaveformAnalyzer::samples(const QString& path, int targetCount)
{
    const int count = std::max(targetCount, minimumCount);
    auto opened = AudioFileReader::open(path);
    if (!opened.reader)
        return placeholder(count);
    AudioFileReader& reader = *opened.reader;
    const AudioStreamInfo& info = reader.info();
    const double rate = info.sampleRate > 0 ? info.sampleRate : 44100.0;
    if (!std::isfinite(info.duration) || info.duration <= 0)
        return placeholder(count);
    const qint64 frameTotal = qint64(rate * info.duration);
    const qint64 framesPerBucket = frameTotal < count ? 1 : frameTotal / count;
    const int channels = std::max(1, info.channels);

    std::vector<float> peaks;
    peaks.reserve(size_t(count) * 3);
    float running = 0;
    qint64 counted = 0;
    std::vector<float> block;
    while (peaks.size() < size_t(count) * 3) {
        const qsizetype frames = reader.read(block, nullptr);
        if (frames <= 0)
            break; // the end, or a read error: what was collected stands
        const float* sample = block.data();
        for (qsizetype i = 0; i < frames; ++i) {
            float level = 0;
            for (int c = 0; c < channels; ++c, ++sample)
                level = std::max(level, std::fabs(*sample));
            running = std::max(running, level);
            if (++counted == framesPerBucket) {
                peaks.push_back(running);
                running = 0;
                counted = 0;
            }
        }
    }
    if (counted > 0)
        peaks.push_back(running);
    return normalize(peaks, count);
}

QList<double> AudioWaveformAnalyzer::normalize(const std::vector<float>& peaks, int count)
{
    const qsizetype n = qsizetype(peaks.size());
    if (n == 0)
        return placeholder(count);
    const float divisor = std::max(*std::max_element(peaks.begin(), peaks.end()), 0.0001f);
    if (count <= 0)
        return {};
    const double step = std::max(double(n) / count, 1.0);
    QList<double> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qsizetype start = qsizetype(step * i);
        const qsizetype end = std::min(std::max(qsizetype(step * (i + 1)), start + 1), n);
        float peak = 0;
        for (qsizetype k = start; k < end; ++k)
            peak = std::max(peak, peaks[size_t(k)]);
        const double value = std::sqrt(double(peak / divisor));
        values.append(std::max(std::min(value, 1.0), floorLevel));
    }
    return values;
}
