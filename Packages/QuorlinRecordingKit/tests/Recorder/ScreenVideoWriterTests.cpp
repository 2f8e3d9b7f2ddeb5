#include "MediaProbe.h"

#include <QuorlinPlatform/Media/ScreenVideoWriter.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

// A display a few rows taller than the video (1080 rows into 1072) is filtered into it, never
// thinned by dropping rows: a one-pixel rule on any row, and a coloured column one colour sample
// (two pixels) wide, stay in the recording, in their colours, live as in an export.
TEST(ScreenVideoWriter, OnePixelLinesSurviveANearSizePicture)
{
    const QSize video(320, 240);
    const QSize display(320, 250);
    for (const bool live : { true, false }) {
        SCOPED_TRACE(live ? "live" : "export");
        QTemporaryDir folder;
        ScreenVideoWriterSettings settings;
        settings.path = folder.filePath(QStringLiteral("movie.mp4"));
        settings.width = video.width();
        settings.height = video.height();
        settings.bitRate = 4000000;
        settings.live = live;
        auto writer = ScreenVideoWriter::create(settings);
        ASSERT_TRUE(writer->startWriting());
        QImage picture(display, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Rules on every sixth row: every phase of the 25-in-24 resampling, so also on the rows
        // a nearest-row scaling leaves out.
        QList<int> rules;
        for (int y = 3; y < display.height() - 3; y += 6) {
            rules.append(y);
            for (int x = 0; x < 200; ++x)
                picture.setPixel(x, y, qRgb(0, 0, 0));
        }
        for (int y = 0; y < display.height(); ++y) {
            picture.setPixel(260, y, qRgb(230, 20, 20));
            picture.setPixel(261, y, qRgb(230, 20, 20));
        }
        ASSERT_TRUE(writer->appendVideo(picture, 0.0));
        ASSERT_TRUE(writer->finishWriting());

        const QList<QImage> frames = decodedFrames(settings.path, video);
        ASSERT_EQ(frames.size(), 1);
        const QImage& frame = frames.first();
        const auto videoRow = [&](double displayRow) {
            return int(std::lround((displayRow + 0.5) * video.height() / display.height() - 0.5));
        };
        for (int rule : rules) {
            const int y = videoRow(rule);
            int darkest = 255;
            for (int dy = -1; dy <= 1; ++dy) {
                if (y + dy >= 0 && y + dy < video.height())
                    darkest = std::min(darkest, qGray(frame.pixel(100, y + dy)));
            }
            EXPECT_LT(darkest, 140) << "the rule on display row " << rule << " faded to " << darkest;
            EXPECT_GT(qGray(frame.pixel(100, videoRow(rule + 3))), 200) << "between the rules after row " << rule;
        }
        for (int y : { 10, 120, 230 }) {
            const QColor seen = frame.pixelColor(260, y);
            EXPECT_GT(seen.red(), 150) << "column at row " << y << ": " << seen.name().toStdString();
            EXPECT_LT(seen.green(), 130) << "column at row " << y << ": " << seen.name().toStdString();
        }
    }
}
