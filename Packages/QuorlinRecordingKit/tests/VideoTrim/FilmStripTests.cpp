// The trim editor's film strip shows the recording's own frames: a real movie whose picture takes
// one colour per second, decoded into the strip of the real timeline view.
#include "VideoTrim/TrimModelFixture.h"
#include "VideoTrim/VideoFixtures.h"

#include <QuorlinRecordingKit/VideoTrim/FilmStripFrames.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimStyle.h>
#include <QuorlinRecordingKit/VideoTrim/VideoTrimTimelineView.h>

#include <QPainter>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool waitForStrip(const std::function<bool()>& condition)
{
    return QuorlinTest::waitUntil(condition);
}

int decodedPictures(const FilmStripFrames& frames)
{
    int decoded = 0;
    for (int i = 0; i < frames.count(); ++i)
        decoded += frames.picture(i).isNull() ? 0 : 1;
    return decoded;
}

// A colour as the kept selection's tint over it shows it.
QColor underTheSelection(const QColor& colour)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(colour);
    QPainter painter(&pixel);
    painter.fillRect(QRect(0, 0, 1, 1), VideoTrimStyle::selectionFill());
    painter.end();
    return pixel.pixelColor(0, 0);
}

} // namespace

TEST(VideoTrimFilmStrip, EachTileShowsTheFrameOfItsSpan)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString movie = dir.filePath(QStringLiteral("lesson.mp4"));
    ASSERT_TRUE(VideoFixtures::makeColourSeconds(movie, 0, 320, 240, 10));
    TrimModelFixture f(10, movie);

    // Two widths in one editor: the pictures fill whatever tiles the bar has.
    for (const int width : { 720, 1100 }) {
        SCOPED_TRACE(width);
        VideoTrimTimelineView view(*f.model);
        view.resize(width, view.sizeHint().height());
        const FilmStripFrames& frames = view.filmFrames();
        ASSERT_EQ(frames.count(), VideoTrimTimelineView::filmTiles);
        ASSERT_TRUE(waitForStrip([&] { return decodedPictures(frames) == VideoTrimTimelineView::filmTiles; }))
            << decodedPictures(frames) << " of " << frames.count();
        const QImage shown = view.grab().toImage();
        for (int i = 0; i < VideoTrimTimelineView::filmTiles; ++i) {
            const int second = int(std::floor(FilmStripFrames::timeOf(i, VideoTrimTimelineView::filmTiles, 10)));
            const QPoint centre = view.filmTileRect(i).center().toPoint();
            // The whole recording is kept: every tile lies under the selection's tint.
            const QColor colour = shown.pixelColor(centre * shown.devicePixelRatio());
            const QColor wanted = underTheSelection(VideoFixtures::secondColour(second));
            EXPECT_TRUE(VideoFixtures::near(colour, wanted, 20))
                << "tile " << i << " second " << second << ": " << qPrintable(colour.name()) << " wanted "
                << qPrintable(wanted.name());
        }
    }
}

TEST(VideoTrimFilmStrip, AFileThatCannotBeReadKeepsThePlainTilesAndANewRequestDropsTheOldPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString movie = dir.filePath(QStringLiteral("lesson.mp4"));
    ASSERT_TRUE(VideoFixtures::makeColourSeconds(movie, 0, 320, 240, 4));
    struct Case {
        const char* name;
        QString path;
        int pictures;
    };
    const Case cases[] = {
        { "a readable movie", movie, 8 },
        { "a missing file", dir.filePath(QStringLiteral("gone.mp4")), 0 },
        { "not a movie", dir.filePath(QStringLiteral("notes.txt")), 0 },
    };
    {
        QFile text(cases[2].path);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a movie at all");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The job runs where it is started, so everything it hands over is queued once request returns.
        FilmStripFrames frames(c.path, [](std::function<void()> job) { job(); });
        QSignalSpy ready(&frames, &FilmStripFrames::pictureReady);
        frames.request(4, 8, QSize(64, 48));
        QCoreApplication::processEvents();
        EXPECT_EQ(decodedPictures(frames), c.pictures);
        EXPECT_EQ(ready.count(), c.pictures);
        if (c.pictures > 0) {
            EXPECT_LE(frames.picture(0).width(), 64);
            EXPECT_LE(frames.picture(0).height(), 48);
        }
        // A new length starts over: the old pictures go, the new ones come for the new spans.
        frames.request(2, 4, QSize(64, 48));
        EXPECT_EQ(frames.count(), 4);
        EXPECT_EQ(decodedPictures(frames), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(decodedPictures(frames), c.pictures / 2);
        // No length, no pictures.
        frames.request(0, 4, QSize(64, 48));
        QCoreApplication::processEvents();
        EXPECT_EQ(decodedPictures(frames), 0);
    }
}
