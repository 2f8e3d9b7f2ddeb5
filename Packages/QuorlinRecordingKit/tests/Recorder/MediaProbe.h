#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <optional>

// ffprobe and ffmpeg as the tests' independent judges and fixture makers.
namespace MediaProbe {

// ffprobe's JSON of the streams and the format (and with `packets`, every packet); nothing when
// ffprobe cannot read the file.
inline std::optional<QJsonObject> probe(const QString& path, bool packets = false)
{
    QProcess process;
    QStringList arguments { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
        QStringLiteral("json"), QStringLiteral("-show_streams"), QStringLiteral("-show_format") };
    if (packets)
        arguments << QStringLiteral("-show_packets");
    arguments << path;
    process.start(QStringLiteral("ffprobe"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

inline QList<QJsonObject> streams(const QJsonObject& probed, const QString& type)
{
    QList<QJsonObject> result;
    for (const QJsonValue& stream : probed.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            result.append(stream.toObject());
    }
    return result;
}

// Presentation times (seconds) of the video packets, in file order.
inline QList<double> videoPacketTimes(const QJsonObject& probed)
{
    int videoIndex = -1;
    for (const QJsonValue& stream : probed.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
            videoIndex = stream.toObject().value(QStringLiteral("index")).toInt();
    }
    QList<double> times;
    for (const QJsonValue& packet : probed.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject object = packet.toObject();
        if (object.value(QStringLiteral("stream_index")).toInt() == videoIndex)
            times.append(object.value(QStringLiteral("pts_time")).toString().toDouble());
    }
    std::sort(times.begin(), times.end());
    return times;
}

// The mean red-difference chroma (V, 0..255) of each decoded video frame, in display order.
inline QList<double> frameRedChroma(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-i"), path, QStringLiteral("-an"),
            QStringLiteral("-vf"), QStringLiteral("signalstats,metadata=print:key=lavfi.signalstats.VAVG"),
            QStringLiteral("-vsync"), QStringLiteral("passthrough"), QStringLiteral("-f"), QStringLiteral("null"),
            QStringLiteral("-") });
    QList<double> values;
    if (!process.waitForFinished(120000))
        return values;
    for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QStringLiteral("VAVG="));
        if (at >= 0)
            values.append(line.mid(at + 5).trimmed().toDouble());
    }
    return values;
}

inline bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

// What ffmpeg says as it decodes every stream of the file to its end: nothing for a file that
// plays cleanly (a torn fragment gives "Invalid NAL unit size" and the like). What the null
// output says of the times it is handed (two pictures closer than its guessed frame rate) is no
// decoding error and is left out.
inline QString decodeErrors(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"),
            QStringLiteral("null"), QStringLiteral("-") });
    if (!process.waitForFinished(120000))
        return QStringLiteral("ffmpeg did not end");
    QStringList said;
    for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'))) {
        // The null output's timing complaints are no decoding errors, nor is ffmpeg's count of a
        // message it folded ("Last message repeated N times"): a real error keeps its own line.
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1String("[null @"))
            && !line.trimmed().startsWith(QLatin1String("Last message repeated")))
            said.append(line);
    }
    if (process.exitCode() != 0 && said.isEmpty())
        return QStringLiteral("ffmpeg failed");
    return said.join(QLatin1Char('\n'));
}

inline bool decodesCleanly(const QString& path)
{
    return decodeErrors(path).isEmpty();
}

// The loudness (RMS, 0..1) of a band around `frequency` in an audio file's first track, as
// ffmpeg's bandpass filter and astats measure it.
inline double bandLevel(const QString& path, int frequency)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-i"), path, QStringLiteral("-map"),
            QStringLiteral("0:a:0"), QStringLiteral("-af"),
            QStringLiteral("bandpass=f=%1:width_type=q:w=8,astats=metadata=0:reset=0").arg(frequency),
            QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-") });
    if (!process.waitForFinished(120000))
        return -1;
    const QString log = QString::fromUtf8(process.readAllStandardError());
    // The overall section comes last; its "RMS level dB" line holds the whole track.
    const qsizetype overall = log.lastIndexOf(QStringLiteral("Overall"));
    const qsizetype at = log.indexOf(QStringLiteral("RMS level dB:"), overall < 0 ? 0 : overall);
    if (at < 0)
        return -1;
    const QString value = log.mid(at + 13, 16).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (value.startsWith(QLatin1Char('-')) && value.contains(QStringLiteral("inf")))
        return 0;
    return std::pow(10.0, value.toDouble() / 20.0);
}

} // namespace MediaProbe
