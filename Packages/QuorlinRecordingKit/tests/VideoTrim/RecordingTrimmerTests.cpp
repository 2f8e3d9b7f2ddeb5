#include "VideoTrim/VideoFixtures.h"

#include <QuorlinCore/Storage/CaptureStorage.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingTrimmer.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Range = MediaTimeRange;

class RecordingTrimmerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        ASSERT_TRUE(VideoFixtures::makeColourSeconds(source(), 1));
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static QString source() { return folder_->filePath(QStringLiteral("colours.mp4")); }

    QString output(const QString& name) const { return out_.filePath(name); }

    static QStringList hiddenFiles(const QString& folder)
    {
        return QDir(folder)
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
            .filter(QRegularExpression(QStringLiteral("^\\.")));
    }

    static double videoDuration(const QString& path)
    {
        const auto probed = MediaProbe::probe(path);
        if (!probed)
            return -1;
        const auto video = MediaProbe::streams(*probed, QStringLiteral("video"));
        return video.isEmpty() ? -1 : video.first().value(QStringLiteral("duration")).toString().toDouble();
    }

    static QTemporaryDir* folder_;
    QTemporaryDir out_;
};

QTemporaryDir* RecordingTrimmerTest::folder_ = nullptr;

} // namespace

TEST_F(RecordingTrimmerTest, CutsAreExactToTheFrameAndKeepTheirOrder)
{
    struct Case {
        const char* name;
        QList<Range> ranges;
        double seconds;
        int frames;
        // Output frame index → the source second whose colour it shows.
        QList<QPair<int, int>> colours;
    };
    const Case cases[] = {
        // A middle cut [2, 5): the frame at 2.0 s shows second 5, the one before it second 1.
        { "middle cut", { Range::fromSeconds(0, 2), Range::fromSeconds(5, 10) }, 7.0, 210,
            { { 0, 0 }, { 59, 1 }, { 60, 5 }, { 209, 9 } } },
        // Out of order: the later stretch plays first.
        { "reordered", { Range::fromSeconds(5, 8), Range::fromSeconds(0, 2) }, 5.0, 150,
            { { 0, 5 }, { 89, 7 }, { 90, 0 }, { 149, 1 } } },
        // Starting between key frames (the nearest one before is at 0 s) and inside a second.
        { "between key frames", { Range::fromSeconds(1.5, 4) }, 2.5, 75, { { 0, 1 }, { 15, 2 }, { 74, 3 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = output(QStringLiteral("%1 (trimmed).mp4").arg(QString::fromLatin1(c.name)));
        std::atomic<double> progress { 0 };
        const RecordingTrimmer::Result result = RecordingTrimmer::saveKeepRanges(source(), path, c.ranges, &progress);
        ASSERT_FALSE(result.error.has_value()) << result.error->localizedDescription().toStdString();
        EXPECT_EQ(result.path, path);
        EXPECT_NEAR(videoDuration(path), c.seconds, 0.02);
        EXPECT_EQ(VideoFixtures::frameCount(path), c.frames);
        for (const auto& [frame, second] : c.colours) {
            const QColor shown = VideoFixtures::frameColour(path, frame);
            EXPECT_TRUE(VideoFixtures::near(shown, VideoFixtures::secondColour(second)))
                << "frame " << frame << " shows " << shown.name().toStdString() << ", second " << second << " is "
                << VideoFixtures::secondColour(second).name().toStdString();
        }
        EXPECT_GT(progress.load(), 0.9);
        EXPECT_TRUE(hiddenFiles(out_.path()).isEmpty());
    }
}

TEST_F(RecordingTrimmerTest, TheOutputIsAFastStartMp4WithEveryAudioTrackCutAlike)
{
    QTemporaryDir folder;
    const QString twoTracks = folder.filePath(QStringLiteral("two tracks.mov"));
    ASSERT_TRUE(VideoFixtures::makeColourSeconds(twoTracks, 2));
    const QString path = output(QStringLiteral("two tracks (trimmed).mov"));
    const auto result
        = RecordingTrimmer::saveKeepRanges(twoTracks, path, { Range::fromSeconds(1, 3), Range::fromSeconds(6, 8) });
    ASSERT_FALSE(result.error.has_value()) << result.error->localizedDescription().toStdString();
    const auto probed = MediaProbe::probe(path);
    ASSERT_TRUE(probed.has_value());
    EXPECT_TRUE(probed->value(QStringLiteral("format"))
                    .toObject()
                    .value(QStringLiteral("format_name"))
                    .toString()
                    .contains(QStringLiteral("mp4")));
    const auto audio = MediaProbe::streams(*probed, QStringLiteral("audio"));
    ASSERT_EQ(audio.size(), 2);
    for (const QJsonObject& track : audio) {
        EXPECT_EQ(track.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        EXPECT_NEAR(track.value(QStringLiteral("duration")).toString().toDouble(), 4.0, 0.06);
    }
    EXPECT_EQ(
        MediaProbe::streams(*probed, QStringLiteral("video")).first().value(QStringLiteral("codec_name")).toString(),
        QStringLiteral("h264"));
    // faststart: the index (moov) comes before the media data (mdat).
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(4096);
    EXPECT_GE(head.indexOf("moov"), 0);
    EXPECT_LT(head.indexOf("moov"), std::max<qsizetype>(head.indexOf("mdat"), 4096));
}

TEST_F(RecordingTrimmerTest, AStillStretchOfAScreenRecordingLastsAsLongAsItsSound)
{
    // As the recorder writes an unchanging screen: frames for the first second only, then none
    // until the end (its last frame stays up).
    QTemporaryDir folder;
    const QString still = folder.filePath(QStringLiteral("still.mp4"));
    ASSERT_TRUE(MediaProbe::ffmpeg({ QStringLiteral("-i"), source(), QStringLiteral("-vf"),
        QStringLiteral("select='lt(t\\,1)+gte(t\\,9.9)'"), QStringLiteral("-fps_mode"), QStringLiteral("vfr"),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
        QStringLiteral("-c:a"), QStringLiteral("copy"), still }));
    const QString path = output(QStringLiteral("still (trimmed).mp4"));
    ASSERT_FALSE(
        RecordingTrimmer::saveKeepRanges(still, path, { Range::fromSeconds(0.5, 4), Range::fromSeconds(6, 8) })
            .error.has_value());
    EXPECT_NEAR(videoDuration(path), 5.5, 0.04);
    // The second stretch shows the frame on screen at 6 s: second 0's last frame.
    EXPECT_TRUE(VideoFixtures::near(VideoFixtures::frameColour(path, VideoFixtures::frameCount(path) - 1),
        VideoFixtures::secondColour(0)));
}

TEST_F(RecordingTrimmerTest, AFailedExportLeavesTheEarlierFileAndNoTemporaryFile)
{
    const QString path = output(QStringLiteral("colours (trimmed).mp4"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the earlier export");
    }
    struct Case {
        const char* name;
        QString source;
        QList<Range> ranges;
        RecordingTrimmer::TrimError::Kind kind;
    };
    const Case cases[] = {
        { "no ranges", source(), {}, RecordingTrimmer::TrimError::Kind::compositionFailed },
        { "only empty ranges", source(), { Range::fromSeconds(3, 3), Range::fromSeconds(5, 4) },
            RecordingTrimmer::TrimError::Kind::compositionFailed },
        { "past the end", source(), { Range::fromSeconds(11, 12) },
            RecordingTrimmer::TrimError::Kind::compositionFailed },
        { "missing source", out_.filePath(QStringLiteral("gone.mp4")), { Range::fromSeconds(0, 1) },
            RecordingTrimmer::TrimError::Kind::exportFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = RecordingTrimmer::saveKeepRanges(c.source, path, c.ranges);
        ASSERT_TRUE(result.error.has_value());
        EXPECT_EQ(result.error->kind, c.kind);
        EXPECT_FALSE(result.path.has_value());
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the earlier export"));
        EXPECT_TRUE(hiddenFiles(out_.path()).isEmpty());
    }
    // A second export of the same name replaces the first.
    ASSERT_FALSE(RecordingTrimmer::saveKeepRanges(source(), path, { Range::fromSeconds(0, 1) }).error.has_value());
    EXPECT_NEAR(videoDuration(path), 1.0, 0.02);
}

TEST_F(RecordingTrimmerTest, NeverReplacesAFolderOrTheSourceItself)
{
    const QString folderPath = output(QStringLiteral("lesson (trimmed).mp4"));
    ASSERT_TRUE(QDir().mkpath(folderPath + QStringLiteral("/inside")));
    auto result = RecordingTrimmer::saveKeepRanges(source(), folderPath, { Range::fromSeconds(0, 1) });
    ASSERT_TRUE(result.error.has_value());
    EXPECT_TRUE(QFileInfo(folderPath + QStringLiteral("/inside")).isDir());

    QTemporaryDir own;
    const QString copy = own.filePath(QStringLiteral("copy.mp4"));
    ASSERT_TRUE(QFile::copy(source(), copy));
    const qint64 size = QFileInfo(copy).size();
    result = RecordingTrimmer::saveKeepRanges(copy, copy, { Range::fromSeconds(0, 1) });
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(QFileInfo(copy).size(), size);
    EXPECT_TRUE(hiddenFiles(own.path()).isEmpty());
    EXPECT_TRUE(hiddenFiles(out_.path()).isEmpty());
}

TEST(RecordingTrimmerNames, TheOutputIsNamedAfterTheSourceInTheCaptureFolder)
{
    QTemporaryDir downloads;
    CaptureStorage::setLocationsProvider([&] { return CaptureStorage::Locations { downloads.path(), {} }; });
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        { "/somewhere/Lesson.mp4", "Lesson (trimmed).mp4" },
        { "/somewhere/lesson.mov", "lesson (trimmed).mov" },
        { "/somewhere/Lesson", "Lesson (trimmed)." },
        { "/somewhere/talk.v2.mp4", "talk.v2 (trimmed).mp4" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingTrimmer::defaultTrimOutputURL(QString::fromUtf8(c.source)),
            QDir(QFileInfo(downloads.path()).canonicalFilePath()).filePath(QString::fromUtf8(c.expected)));
    CaptureStorage::setLocationsProvider({});
}
