#pragma once

#include "Recorder/MediaProbe.h"

#include <QFile>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// Audio files for the trim tests: 16-bit WAVs written from samples, and decoding through ffmpeg.
namespace AudioFixtures {

// Interleaved samples in -1..1 as a 16-bit PCM WAV.
inline bool writeWav(const QString& path, int rate, int channels, const std::vector<float>& samples)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    auto u32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    file.write("RIFF");
    u32(36 + bytes);
    file.write("WAVEfmt ");
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    file.write("data");
    u32(bytes);
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767));
    file.write(reinterpret_cast<const char*>(pcm.data()), qint64(pcm.size() * 2));
    return true;
}

// Seeded noise, low-passed a little so that AAC keeps its shape.
inline std::vector<float> noise(qint64 frames, unsigned seed, float amplitude = 0.5f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1, 1);
    std::vector<float> samples(static_cast<size_t>(frames));
    float state = 0;
    for (auto& sample : samples) {
        state = 0.6f * state + 0.4f * uniform(random);
        sample = amplitude * state;
    }
    return samples;
}

// The first audio stream as mono floats at the file's own rate (ffmpeg as the judge).
inline std::vector<float> decodeMono(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"),
            QStringLiteral("0:a:0"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-f"),
            QStringLiteral("f32le"), QStringLiteral("-") });
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    const QByteArray bytes = process.readAllStandardOutput();
    std::vector<float> samples(size_t(bytes.size()) / 4);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 4);
    return samples;
}

// The lag in -maxLag..maxLag at which `part` (from `offset` of `decoded`) best matches `source`.
inline int bestLag(const std::vector<float>& decoded, qint64 offset, const std::vector<float>& source,
    qint64 sourceStart, qint64 length, int maxLag = 64)
{
    int best = 0;
    double bestScore = -1e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double score = 0;
        for (qint64 i = maxLag; i < length - maxLag; i += 3) {
            const qint64 d = offset + i + lag;
            if (d < 0 || d >= qint64(decoded.size()))
                continue;
            score += double(decoded[size_t(d)]) * source[size_t(sourceStart + i)];
        }
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

inline double durationOf(const QString& path)
{
    const auto probed = MediaProbe::probe(path);
    if (!probed)
        return -1;
    const auto audio = MediaProbe::streams(*probed, QStringLiteral("audio"));
    if (audio.isEmpty())
        return -1;
    return audio.first().value(QStringLiteral("duration")).toString().toDouble();
}

} // namespace AudioFixtures
