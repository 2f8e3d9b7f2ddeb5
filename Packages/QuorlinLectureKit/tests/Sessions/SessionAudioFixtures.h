#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

// Real AAC files made by the ffmpeg tool and measured by ffprobe, independent of our own code.
namespace SessionAudioFixtures {

inline bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput() + process.readAllStandardError();
    return true;
}

// A sine tone of `seconds` as AAC in an M4A file.
inline bool makeTone(const QString& path, double seconds, int rate = 48000, int channels = 2, int frequency = 440)
{
    return run("ffmpeg",
        { "-v", "error", "-y", "-f", "lavfi", "-i",
            QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3").arg(frequency).arg(rate).arg(seconds), "-ac",
            QString::number(channels), "-c:a", "aac", "-b:a", "96k", path });
}

inline std::optional<double> duration(const QString& path)
{
    QByteArray out;
    if (!run("ffprobe", { "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path }, &out))
        return std::nullopt;
    bool ok = false;
    const double value = out.trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// "codec,rate,channels" of the first audio stream.
inline QString audioFormat(const QString& path)
{
    QByteArray out;
    if (!run("ffprobe",
            { "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=codec_name,sample_rate,channels", "-of",
                "csv=p=0", path },
            &out))
        return {};
    return QString::fromUtf8(out.trimmed());
}

// The loudest sample (dB) between two moments of a file; −91 or less is silence.
inline std::optional<double> maxVolume(const QString& path, double from, double length)
{
    QByteArray out;
    if (!run("ffmpeg",
            { "-v", "info", "-ss", QString::number(from), "-t", QString::number(length), "-i", path, "-af",
                "volumedetect", "-f", "null", "-" },
            &out))
        return std::nullopt;
    const qsizetype at = out.indexOf("max_volume: ");
    if (at < 0)
        return std::nullopt;
    const qsizetype end = out.indexOf(" dB", at);
    const QByteArray number = out.mid(at + 12, end - at - 12);
    return number == "-inf" ? -200.0 : number.toDouble();
}

// The whole file decoded by the ffmpeg tool, mixed to mono at `rate`.
inline std::optional<std::vector<float>> decodeMono(const QString& path, int rate)
{
    QProcess process;
    process.start("ffmpeg",
        { "-v", "error", "-i", path, "-f", "f32le", "-ac", "1", "-ar", QString::number(rate), "pipe:1" });
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    const QByteArray bytes = process.readAllStandardOutput();
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// A quiet stretch of decoded sound: where it starts and how long it lasts, in seconds.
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

} // namespace SessionAudioFixtures
