// The paused preview's pictures: the frame on screen at each asked time of a real movie, decoded
// away from the GUI thread, with only the newest waiting request decoded.
#include "VideoTrim/TrimModelFixture.h"
#include "VideoTrim/VideoFixtures.h"

#include <QuorlinPlatform/Media/VideoPictureView.h>
#include <QuorlinRecordingKit/Trim/StillFrameDecoder.h>

#include <TestEnvironment.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class StillFrameDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        ASSERT_TRUE(VideoFixtures::makeColourSeconds(movie(), 1));
    }
    static void TearDownTestSuite()
    {
        QuorlinTest::waitForThreadsToSettle();
        delete folder_;
        folder_ = nullptr;
    }
    static QString movie() { return folder_->filePath(QStringLiteral("colours.mp4")); }

    static QColor centre(const QImage& picture)
    {
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    }

    static QTemporaryDir* folder_;
};

QTemporaryDir* StillFrameDecoderTest::folder_ = nullptr;

// Jobs held until the test runs them.
struct HeldJobs {
    QList<std::function<void()>> jobs;
    StillFrameDecoder::Runner runner()
    {
        return [this](std::function<void()> job) { jobs.append(std::move(job)); };
    }
    void runAll()
    {
        const auto waiting = jobs;
        jobs.clear();
        for (const auto& job : waiting)
            job();
    }
};

} // namespace

TEST_F(StillFrameDecoderTest, EachTimeShowsTheFrameOnScreenThen)
{
    // Forwards, backwards past a key frame, to the last frame and past the end, as a scrub goes.
    const struct {
        double seconds;
        int second;
    } cases[] = { { 0, 0 }, { 2.5, 2 }, { 2.99, 2 }, { 3.0, 3 }, { 5.999, 5 }, { 1.0, 1 }, { 0.97, 0 }, { 9.98, 9 },
        { 12, 9 }, { 4.2, 4 } };
    StillFrameDecoder decoder(movie());
    QSignalSpy decoded(&decoder, &StillFrameDecoder::frameDecoded);
    for (const auto& c : cases) {
        decoded.clear();
        decoder.request(c.seconds, QSize(160, 160));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !decoded.isEmpty(); })) << c.seconds;
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_DOUBLE_EQ(decoded[0][0].toDouble(), c.seconds);
        const QImage picture = decoded[0][1].value<QImage>();
        EXPECT_EQ(picture.size(), QSize(160, 120)) << "fitted, proportions kept";
        EXPECT_TRUE(VideoFixtures::near(centre(picture), VideoFixtures::secondColour(c.second)))
            << c.seconds << " s shows " << centre(picture).name().toStdString();
    }
}

TEST_F(StillFrameDecoderTest, OnlyTheNewestWaitingRequestIsDecoded)
{
    HeldJobs held;
    StillFrameDecoder decoder(movie(), held.runner());
    QSignalSpy decoded(&decoder, &StillFrameDecoder::frameDecoded);
    // A scrub across the movie while one job is under way: one job, for the place it ended.
    for (const double t : { 1.5, 3.5, 7.5, 6.5 })
        decoder.request(t);
    ASSERT_EQ(held.jobs.size(), 1);
    held.runAll();
    QCoreApplication::processEvents();
    ASSERT_EQ(decoded.size(), 1);
    EXPECT_DOUBLE_EQ(decoded[0][0].toDouble(), 6.5);
    EXPECT_TRUE(VideoFixtures::near(centre(decoded[0][1].value<QImage>()), VideoFixtures::secondColour(6)));
    EXPECT_EQ(decoded[0][1].value<QImage>().size(), QSize(320, 240)) << "no bound: the natural size";

    // The next request after the job ended starts a new one.
    decoder.request(8.2);
    ASSERT_EQ(held.jobs.size(), 1);
    held.runAll();
    QCoreApplication::processEvents();
    ASSERT_EQ(decoded.size(), 2);
    EXPECT_TRUE(VideoFixtures::near(centre(decoded[1][1].value<QImage>()), VideoFixtures::secondColour(8)));
}

TEST_F(StillFrameDecoderTest, NothingComesForAnUnreadableFileOrAfterTheDecoderWent)
{
    QTemporaryDir scratch;
    const QString notAMovie = scratch.filePath(QStringLiteral("notes.mp4"));
    QFile file(notAMovie);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a movie");
    file.close();
    for (const QString& path : { notAMovie, scratch.filePath(QStringLiteral("missing.mp4")) }) {
        HeldJobs held;
        StillFrameDecoder decoder(path, held.runner());
        QSignalSpy decoded(&decoder, &StillFrameDecoder::frameDecoded);
        decoder.request(1);
        held.runAll();
        decoder.request(2);
        held.runAll();
        QCoreApplication::processEvents();
        EXPECT_TRUE(decoded.isEmpty()) << path.toStdString();
    }

    // A job that runs after its decoder was destroyed ends without a picture.
    HeldJobs held;
    auto decoder = std::make_unique<StillFrameDecoder>(movie(), held.runner());
    decoder->request(4);
    decoder.reset();
    held.runAll();
    QCoreApplication::processEvents();
}

TEST_F(StillFrameDecoderTest, ThePausedEditorShowsTheFrameAtThePlayhead)
{
    TrimModelFixture f(10, movie());
    QWidget window;
    auto* output = qobject_cast<VideoPictureView*>(f.engine->createVideoOutput(&window));
    ASSERT_NE(output, nullptr);
    output->resize(320, 240);
    const auto shows = [&](int second) {
        return QuorlinTest::waitUntil(
            [&] { return VideoFixtures::near(centre(output->grab().toImage()), VideoFixtures::secondColour(second)); });
    };
    EXPECT_TRUE(centre(output->grab().toImage()) == QColor(Qt::black)) << "nothing before the editor shows";

    // Shown: the first frame, before any play.
    f.model->appear();
    EXPECT_TRUE(shows(0));
    // Seeks and a scrub while paused.
    f.model->seek(5.5);
    EXPECT_TRUE(shows(5));
    for (const double t : { 5.8, 6.4, 7.1, 7.6 })
        f.model->dragPlayhead(t);
    EXPECT_TRUE(shows(7));

    // While playing the player draws; a seek decodes nothing. Pausing shows where it stopped.
    f.model->togglePlayback();
    ASSERT_TRUE(f.model->isPlaying());
    f.model->seek(2.5);
    QuorlinTest::waitForThreadsToSettle(1000);
    EXPECT_TRUE(VideoFixtures::near(centre(output->grab().toImage()), VideoFixtures::secondColour(7)));
    f.engine->advance(1.0);
    f.model->tick();
    f.model->togglePlayback();
    ASSERT_FALSE(f.model->isPlaying());
    EXPECT_TRUE(shows(3));
    f.model->teardownPlayer();
}
