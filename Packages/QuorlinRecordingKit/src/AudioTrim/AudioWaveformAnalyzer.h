#pragma once

#include <QList>
#include <QString>

#include <vector>

// Bar heights of an audio file's waveform: max(targetCount, 24) values in [0.06, 1], each the
// square root of a slice's loudest sample relative to the loudest one read; 0.08 everywhere for a
// file without readable audio. Stateless and blocking: run it on a worker thread.
class AudioWaveformAnalyzer {
public:
    AudioWaveformAnalyzer() = delete;

    static constexpr int minimumCount = 24;
    static constexpr double placeholderLevel = 0.08;
    static constexpr double floorLevel = 0.06;

    static QList<double> samples(const QString& path, int targetCount);
    // Bucket peaks to `count` bar heights.
    static QList<double> normalize(const std::vector<float>& peaks, int count);
};
