#include "MediaProbe.h"

#include <QuorlinPlatform/Media/ScreenVideoWriter.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The decoded frames of a movie as RGB24, one QImage each.
QList<QImage> decodedFrames(const QString& path, const QSize& size)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"),
            QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-") });
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    const QByteArray bytes = process.readAllStandardOutput();
    const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 3;
    QList<QImage> frames;
    for (qsizetype at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        frames.append(QImage(reinterpret_cast<const uchar*>(bytes.constData() + at), size.width(), size.height(),
            size.width() * 3, QImage::Format_RGB888)
                          .copy());
    }
    return frames;
}

bool near(QColor seen, QColor wanted)
{
    return std::abs(seen.red() - wanted.red()) <= 24 && std::abs(seen.green() - wanted.green()) <= 24
        && std::abs(seen.blue() - wanted.blue()) <= 24;
}

} // namespace

// The recorder hands the writer pictures whose memory the frame source fills again for the next
// frame as soon as the call returns. Each frame of the file must show the picture as it was during
// its own call, in its colours, whether the picture is a few rows off the video's size (a display
// rounded to whole macroblocks) or really resized.
TEST(ScreenVideoWriter, EachFrameShowsItsPictureAsItWasDuringTheCall)
{
    struct Case {
        const char* name;
        QSize picture;
        bool live;
    };
    const Case cases[] = {
        { "near size, live", QSize(320, 250), true },
        { "resized, export", QSize(640, 480), false },
    };
    const QSize video(320, 240);
    const QList<QColor> colours { QColor(220, 40, 40), QColor(40, 200, 60), QColor(40, 60, 220) };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ScreenVideoWriterSettings settings;
        settings.path = folder.filePath(QStringLiteral("movie.mp4"));
        settings.width = video.width();
        settings.height = video.height();
        settings.bitRate = 2000000;
        settings.live = c.live;
        auto writer = ScreenVideoWriter::create(settings);
        ASSERT_TRUE(writer->startWriting());
        QImage picture(c.picture, QImage::Format_RGB32);
        for (int i = 0; i < colours.size(); ++i) {
            // The same memory each time, as the frame source's recycled pictures.
            picture.fill(colours[i]);
            const uchar* before = picture.constBits();
            ASSERT_TRUE(writer->appendVideo(picture, i / 30.0));
            ASSERT_EQ(picture.constBits(), before);
        }
        picture.fill(Qt::white);
        ASSERT_TRUE(writer->finishWriting());

        const QList<QImage> frames = decodedFrames(settings.path, video);
        ASSERT_EQ(frames.size(), colours.size());
        for (int i = 0; i < colours.size(); ++i) {
            for (const QPoint at : { QPoint(4, 4), QPoint(160, 120), QPoint(315, 235) }) {
                const QColor seen = frames[i].pixelColor(at);
                EXPECT_TRUE(near(seen, colours[i]))
                    << "frame " << i << " at " << at.x() << "," << at.y() << ": " << seen.name().toStdString()
                    << " for " << colours[i].name().toStdString();
            }
        }
    }
}
