#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Writes an H.264 MP4 of an ffmpeg test source (`source`, a lavfi graph such as
// "testsrc2=s=320x240:r=30:d=8") to `path`, as a recording leaves one; true when it was written.
inline bool writeLavfiClip(const QString& path, const QString& source)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), source, QStringLiteral("-c:v"), QStringLiteral("libx264"),
            QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), path });
    return process.waitForFinished(60000) && process.exitCode() == 0;
}
