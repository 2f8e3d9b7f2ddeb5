#pragma once

// A recorded file's sound decoded by the ffmpeg tool (independent of our own code), and where it
// falls silent.

#include <QProcess>
#include <QString>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace DecodedSound {

// The first audio stream of the file, mixed to mono at `rate`.
inline std::optional<std::vector<float>> decodeMono(const QString& path, int rate)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"),
            QStringLiteral("0:a:0"), QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-ac"),
            QStringLiteral("1"), QStringLiteral("-ar"), QString::number(rate), QStringLiteral("pipe:1") });
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    const QByteArray bytes = process.readAllStandardOutput();
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// A quiet stretch: where it starts and how long it lasts, in seconds.
struct Silence {
    double start;
    double length;
};

// The stretches of at least `shortest` seconds whose every 10 ms is 40 dB under full scale.
inline std::vector<Silence> silences(const std::vector<float>& samples, int rate, double shortest = 0.05)
{
    const size_t window = size_t(rate / 100);
    std::vector<Silence> out;
    std::optional<size_t> quietFrom;
    const auto close = [&](size_t at) {
        if (quietFrom && double(at - *quietFrom) / rate >= shortest)
            out.push_back({ double(*quietFrom) / rate, double(at - *quietFrom) / rate });
        quietFrom.reset();
    };
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        double energy = 0.0;
        for (size_t i = at; i < at + window; ++i)
            energy += double(samples[i]) * samples[i];
        if (std::sqrt(energy / double(window)) < 0.01) {
            if (!quietFrom)
                quietFrom = at;
        } else {
            close(at);
        }
    }
    close(samples.size() / window * window);
    return out;
}

} // namespace DecodedSound
