#include "MediaProbe.h"

#include <QuorlinPlatform/Media/AudioMixdown.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray digest(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A 2-s H.264 clip, with a 440-Hz track when asked.
QString makeVideo(const QTemporaryDir& dir, const QString& name, bool withAudio, const QStringList& extra = {})
{
    const QString path = dir.filePath(name);
    QStringList arguments { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc=size=320x240:rate=30:duration=2") };
    if (withAudio)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:duration=2:sample_rate=48000");
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-pix_fmt")
              << QStringLiteral("yuv420p");
    if (withAudio)
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac");
    if (extra.isEmpty()) {
        arguments << path;
        return MediaProbe::ffmpeg(arguments) ? path : QString();
    }
    // Stream metadata such as a rotation is written when the streams are copied.
    const QString plain = dir.filePath(QStringLiteral("plain-") + name);
    arguments << plain;
    if (!MediaProbe::ffmpeg(arguments))
        return QString();
    const bool made = MediaProbe::ffmpeg(QStringList { QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy") } + extra + QStringList { path });
    QFile::remove(plain);
    return made ? path : QString();
}

QString makeTone(const QTemporaryDir& dir, int frequency, double seconds)
{
    const QString path = dir.filePath(QStringLiteral(".mic-%1.m4a").arg(frequency));
    return MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("sine=frequency=%1:duration=%2:sample_rate=48000").arg(frequency).arg(seconds),
               QStringLiteral("-c:a"), QStringLiteral("aac"), path })
        ? path
        : QString();
}

} // namespace

TEST(AudioMixdown, NothingToMixLeavesTheFileAsItIs)
{
    QTemporaryDir dir;
    const QString video = makeVideo(dir, QStringLiteral("one.mp4"), true);
    ASSERT_FALSE(video.isEmpty());
    const QByteArray before = digest(video);
    EXPECT_EQ(AudioMixdown::mixAudioTracksInPlace(video, std::nullopt).outcome, AudioMixdown::Outcome::unchanged);
    EXPECT_EQ(digest(video), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("one.mp4") });
}

TEST(AudioMixdown, AMicrophoneAloneBecomesTheOnlyTrackCutAtTheVideosEnd)
{
    QTemporaryDir dir;
    const QString video = makeVideo(dir, QStringLiteral("silent.mp4"), false);
    const QString mic = makeTone(dir, 1000, 5.0);
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(mic.isEmpty());
    const AudioMixdown::Result result = AudioMixdown::mixAudioTracksInPlace(video, mic);
    ASSERT_EQ(result.outcome, AudioMixdown::Outcome::replaced) << result.error.toStdString();
    const auto probed = MediaProbe::probe(video);
    ASSERT_TRUE(probed);
    const auto audio = MediaProbe::streams(*probed, QStringLiteral("audio"));
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0].value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_LE(audio[0].value(QStringLiteral("duration")).toString().toDouble(), 2.1);
    EXPECT_GT(MediaProbe::bandLevel(video, 1000), 0.1);
    // The side file is the caller's; no temporary file stays.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral(".mic-1000.m4a"), QStringLiteral("silent.mp4") }));
}

TEST(AudioMixdown, BothSoundsAreSummedAndTheRotationStays)
{
    QTemporaryDir dir;
    const QString video = makeVideo(
        dir, QStringLiteral("turned.mp4"), true, { QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90") });
    const QString mic = makeTone(dir, 2000, 1.0);
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(mic.isEmpty());
    ASSERT_EQ(AudioMixdown::mixAudioTracksInPlace(video, mic).outcome, AudioMixdown::Outcome::replaced);
    const auto probed = MediaProbe::probe(video);
    ASSERT_TRUE(probed);
    EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1);
    EXPECT_GT(MediaProbe::bandLevel(video, 440), 0.1);
    EXPECT_GT(MediaProbe::bandLevel(video, 2000), 0.1);
    const auto stream = MediaProbe::streams(*probed, QStringLiteral("video")).value(0);
    const QString sideData = QJsonDocument(stream.value(QStringLiteral("side_data_list")).toArray()).toJson();
    EXPECT_TRUE(sideData.contains(QStringLiteral("-90")) || sideData.contains(QStringLiteral("90")))
        << sideData.toStdString();
}
