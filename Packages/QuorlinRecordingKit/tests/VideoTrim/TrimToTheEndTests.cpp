// A trim that moves only IN keeps the recording up to its last frame and its last sample. The
// recording is a fragmented MP4 written the way the recorder writes it (a fragment a second), whose
// length a media player may report as the start of its last fragment; the editor plays it in the
// real player and exports with the real trimmer.
#include "VideoTrim/TrimModelFixture.h"
#include "VideoTrim/VideoFixtures.h"

#include <QuorlinPlatform/Media/MediaFileLength.h>
#include <QuorlinPlatform/Media/QtMediaPlaybackEngine.h>

#include <TestEnvironment.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The end of the last packet of each kind ("video", "audio") as ffprobe reads it.
double streamEnd(const QString& path, const QString& kind)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
            kind == QLatin1String("video") ? QStringLiteral("v:0") : QStringLiteral("a:0"),
            QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time,duration_time"), QStringLiteral("-of"),
            QStringLiteral("csv=p=0"), path });
    if (!process.waitForFinished(60000))
        return -1;
    double end = -1;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.trimmed().split(QLatin1Char(','));
        if (fields.size() >= 2)
            end = std::max(end, fields[0].toDouble() + fields[1].toDouble());
    }
    return end;
}

// 9.23 s in one colour per second, with a tone, in fragments of a second as the recorder writes.
bool makeFragmentedRecording(const QString& path)
{
    const QString colours = ColourSecondsSource::filter(320, 240, 9.23);
    return MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), colours,
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=f=440:sample_rate=48000:d=9.23"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("30"),
        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
        QStringLiteral("-movflags"), QStringLiteral("frag_keyframe+empty_moov+default_base_moof"),
        QStringLiteral("-frag_duration"), QStringLiteral("1000000"), path });
}

} // namespace

TEST(MediaFileLength, IsTheEndOfTheLastPacketOfAFragmentedRecording)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fragments.mp4"));
    ASSERT_TRUE(makeFragmentedRecording(path));
    const std::optional<double> length = MediaFileLength::read(path);
    ASSERT_TRUE(length);
    const double end = std::max(streamEnd(path, QStringLiteral("video")), streamEnd(path, QStringLiteral("audio")));
    EXPECT_NEAR(*length, end, 0.002);
    EXPECT_NEAR(*length, 9.23, 0.1);
    // Not a movie, or no file: no length.
    const QString text = folder.filePath(QStringLiteral("notes.mp4"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie");
    file.close();
    EXPECT_FALSE(MediaFileLength::read(text));
    EXPECT_FALSE(MediaFileLength::read(folder.filePath(QStringLiteral("missing.mp4"))));
}

TEST(TrimToTheEnd, MovingOnlyInKeepsTheLastFrameAndTheLastSample)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("Quorlin Recording.mp4"));
    ASSERT_TRUE(makeFragmentedRecording(source));
    const QString output = folder.filePath(QStringLiteral("Quorlin Recording (trimmed).mp4"));

    MemoryTrimSettings settings;
    TrimEditorModel::Exporters exporters = TrimEditorModel::defaultExporters();
    exporters.cutOutputPath = [output](const QString&) { return output; };
    TrimEditorModel model(source, settings, std::make_unique<QtMediaPlaybackEngine>(), exporters);
    model.appear();
    // The editor's length is the file's own.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.duration() > 0; }));
    const double sourceVideoEnd = streamEnd(source, QStringLiteral("video"));
    const double sourceAudioEnd = streamEnd(source, QStringLiteral("audio"));
    EXPECT_NEAR(model.duration(), std::max(sourceVideoEnd, sourceAudioEnd), 0.002);
    EXPECT_EQ(model.trimOut(), model.duration());

    // IN at 2 s; OUT left alone.
    model.seek(2.0);
    model.setInHere();
    ASSERT_NEAR(model.trimIn(), 2.0, 0.02);
    ASSERT_EQ(model.trimOut(), model.duration());
    model.exportCutMP4();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.exportAlert().has_value(); }, 60000));
    ASSERT_EQ(model.exportAlert()->path, output) << model.exportAlert()->message.toStdString();
    model.teardownPlayer();

    const double in = model.trimIn();
    EXPECT_NEAR(streamEnd(output, QStringLiteral("video")), sourceVideoEnd - in, 0.04);
    EXPECT_NEAR(streamEnd(output, QStringLiteral("audio")), sourceAudioEnd - in, 0.03);
    // The last frames are the recording's last frames: the colour of its last second.
    const int frames = VideoFixtures::frameCount(output);
    ASSERT_GT(frames, 200);
    EXPECT_TRUE(VideoFixtures::near(VideoFixtures::frameColour(output, frames - 1), VideoFixtures::secondColour(9)));
    EXPECT_TRUE(VideoFixtures::near(
        VideoFixtures::frameColour(output, frames - 1), VideoFixtures::frameColour(source, VideoFixtures::frameCount(source) - 1)));
}
