#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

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

// A WAV file of `bytes` whose header claims all of them as 16-bit samples, made sparse (the disk
// holds the header only): an "audio" file of hours of silence that costs nothing to make.
inline bool makeSparseWav(const QString& path, qint64 bytes, int rate = 44100, int channels = 1)
{
    const auto le32 = [](quint32 value) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((value >> (8 * i)) & 0xff);
        return out;
    };
    const auto le16 = [](quint16 value) {
        QByteArray out(2, '\0');
        out[0] = char(value & 0xff);
        out[1] = char(value >> 8);
        return out;
    };
    const quint32 data = quint32(std::min<qint64>(bytes - 44, 0xffffffffLL - 36));
    const QByteArray header = "RIFF" + le32(data + 36) + "WAVEfmt " + le32(16) + le16(1) + le16(quint16(channels))
        + le32(quint32(rate)) + le32(quint32(rate * channels * 2)) + le16(quint16(channels * 2)) + le16(16) + "data"
        + le32(data);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header) == header.size() && file.resize(bytes);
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

} // namespace SessionAudioFixtures
