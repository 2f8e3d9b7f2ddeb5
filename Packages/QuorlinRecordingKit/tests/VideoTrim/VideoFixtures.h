#pragma once

#include "Recorder/MediaProbe.h"

#include <ColourSecondsSource.h>

#include <QColor>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>

// Movies for the video trim tests, made by ffmpeg: ten seconds at 30 frames a second whose picture
// takes one flat colour per second (key frames only every three seconds, so that a cut has to
// decode its way in), with a tone on every audio track.
namespace VideoFixtures {

// The colour of second `k` of the fixture.
inline QColor secondColour(int k)
{
    return QColor((k * 25) % 256, 255 - (k * 25) % 256, (k * 70 + 30) % 256);
}

inline bool makeColourSeconds(const QString& path, int audioTracks = 1, int width = 320, int height = 240,
    double seconds = 10, const QString& extraVideoFilter = {})
{
    QString filter = ColourSecondsSource::filter(width, height, seconds);
    if (!extraVideoFilter.isEmpty())
        filter += QLatin1Char(',') + extraVideoFilter;
    QStringList arguments { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), filter };
    for (int i = 0; i < audioTracks; ++i)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=f=%1:sample_rate=48000:d=%2").arg(440 * (i + 1)).arg(seconds);
    arguments << QStringLiteral("-map") << QStringLiteral("0:v");
    for (int i = 0; i < audioTracks; ++i)
        arguments << QStringLiteral("-map") << QStringLiteral("%1:a").arg(i + 1);
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
              << QStringLiteral("ultrafast") << QStringLiteral("-g") << QStringLiteral("90")
              << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-c:a")
              << QStringLiteral("aac") << path;
    return MediaProbe::ffmpeg(arguments);
}

// The colour at the middle of frame `index` (counted from 0) of the file's first video track.
inline QColor frameColour(const QString& path, int index)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-vf"),
            QStringLiteral("select=eq(n\\,%1),scale=4:4").arg(index), QStringLiteral("-frames:v"), QStringLiteral("1"),
            QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
            QStringLiteral("-") });
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    const QByteArray bytes = process.readAllStandardOutput();
    if (bytes.size() < 48)
        return {};
    const int at = (1 * 4 + 1) * 3;
    return QColor(quint8(bytes[at]), quint8(bytes[at + 1]), quint8(bytes[at + 2]));
}

// Colours within the loss of a re-encode of each other.
inline bool near(const QColor& a, const QColor& b, int tolerance = 14)
{
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance
        && std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Number of video frames, as ffprobe counts them by decoding.
inline int frameCount(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
            QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
            QStringLiteral("stream=nb_read_frames"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path });
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toInt();
}

} // namespace VideoFixtures
