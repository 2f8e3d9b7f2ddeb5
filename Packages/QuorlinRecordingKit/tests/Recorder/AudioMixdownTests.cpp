#include "MediaProbe.h"

#include <QuorlinPlatform/Media/AudioMixdown.h>

#include <FileSizeLimit.h>
#include <ScratchFilesystem.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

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
    EXPECT_GT(MediaProbe::bandLevel(video, 1000), 0.03);
    // The side file is the caller's; no temporary file stays.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral(".mic-1000.m4a"), QStringLiteral("silent.mp4") }));
}

TEST(AudioMixdown, AMixTellsHowFarItIsAndOneCalledOffLeavesEverythingAsItWas)
{
    QTemporaryDir dir;
    const QString video = makeVideo(dir, QStringLiteral("lesson.mp4"), true);
    const QString mic = makeTone(dir, 1000, 2.0);
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(mic.isEmpty());
    const QByteArray before = digest(video);
    const QByteArray voice = digest(mic);

    // Called off as soon as it has begun: the recording and the voice are untouched, and the mix
    // leaves nothing beside them.
    std::atomic<bool> cancel { false };
    AudioMixdown::Options options;
    options.cancel = &cancel;
    options.removeExternalWhenReplaced = true;
    options.progress = [&cancel](double) { cancel = true; };
    EXPECT_EQ(AudioMixdown::mixAudioTracksInPlace(video, mic, options).outcome, AudioMixdown::Outcome::cancelled);
    EXPECT_EQ(digest(video), before);
    EXPECT_EQ(digest(mic), voice);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral(".mic-1000.m4a"), QStringLiteral("lesson.mp4") }));

    // Run to its end: the share done rises to 1, and the voice's file goes with the mix in place.
    cancel = false;
    QList<double> told;
    options.progress = [&told](double done) { told.append(done); };
    ASSERT_EQ(AudioMixdown::mixAudioTracksInPlace(video, mic, options).outcome, AudioMixdown::Outcome::replaced);
    ASSERT_GE(told.size(), 2);
    EXPECT_TRUE(std::is_sorted(told.cbegin(), told.cend()));
    EXPECT_EQ(told.last(), 1.0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("lesson.mp4") });
    EXPECT_GT(MediaProbe::bandLevel(video, 1000), 0.03);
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
    EXPECT_GT(MediaProbe::bandLevel(video, 440), 0.03);
    EXPECT_GT(MediaProbe::bandLevel(video, 2000), 0.03);
    const auto stream = MediaProbe::streams(*probed, QStringLiteral("video")).value(0);
    const QString sideData = QJsonDocument(stream.value(QStringLiteral("side_data_list")).toArray()).toJson();
    EXPECT_TRUE(sideData.contains(QStringLiteral("-90")) || sideData.contains(QStringLiteral("90")))
        << sideData.toStdString();
}

TEST(AudioMixdown, ADiskWithoutRoomForTheMixLeavesTheRecordingAndItsVoiceAsTheyWere)
{
    QTemporaryDir made;
    const QString madeVideo = makeVideo(made, QStringLiteral("talk.mp4"), true);
    const QString madeMic = makeTone(made, 1000, 2.0);
    ASSERT_FALSE(madeVideo.isEmpty());
    ASSERT_FALSE(madeMic.isEmpty());
    const qint64 videoBytes = QFileInfo(madeVideo).size();

    struct Case {
        const char* name;
        // Room left on the disk once the recording and its voice are there (none: plenty).
        std::optional<qint64> room;
        // No file of the process may grow past this (a disk that fails as the mix is written).
        std::optional<qint64> fileLimit;
        AudioMixdown::Outcome outcome;
        MediaWriteFailure failure;
    };
    const Case cases[] = {
        { "room for the mix", std::nullopt, std::nullopt, AudioMixdown::Outcome::replaced, MediaWriteFailure::none },
        // Told before anything is begun.
        { "room for a few kilobytes", 64 * 1024, std::nullopt, AudioMixdown::Outcome::noRoom,
            MediaWriteFailure::diskFull },
        { "the file cannot grow past half the recording", std::nullopt, videoBytes / 2,
            AudioMixdown::Outcome::failed, MediaWriteFailure::fileWriteFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorlinTest::ScratchFilesystem disk(4 * 1024 * 1024);
        if (!disk.isMounted())
            GTEST_SKIP() << qPrintable(disk.whyNotMounted());
        const QString folder = disk.path() + QStringLiteral("/captures");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString video = folder + QStringLiteral("/talk.mp4");
        const QString mic = folder + QStringLiteral("/.talk-mic-1.m4a");
        ASSERT_TRUE(QFile::copy(madeVideo, video));
        ASSERT_TRUE(QFile::copy(madeMic, mic));
        if (c.room) {
            ASSERT_TRUE(disk.fillUntilFree(*c.room));
        }
        const QByteArray before = digest(video);

        AudioMixdown::Result result;
        {
            std::optional<QuorlinTest::FileSizeLimit> limit;
            if (c.fileLimit) {
                limit.emplace(*c.fileLimit);
                ASSERT_TRUE(limit->applied());
            }
            result = AudioMixdown::mixAudioTracksInPlace(video, mic);
        }
        EXPECT_EQ(result.outcome, c.outcome) << result.error.toStdString();
        EXPECT_EQ(result.failure, c.failure) << result.error.toStdString();
        if (c.outcome == AudioMixdown::Outcome::noRoom) {
            EXPECT_GT(result.bytesNeeded, result.bytesAvailable);
        }
        // Only the recording and its voice are left, nothing of the mix.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
            (QStringList { QStringLiteral(".talk-mic-1.m4a"), QStringLiteral("talk.mp4") }));
        if (c.outcome != AudioMixdown::Outcome::replaced) {
            EXPECT_EQ(digest(video), before) << "the recording was changed";
            continue;
        }
        EXPECT_GT(MediaProbe::bandLevel(video, 1000), 0.03);
        EXPECT_GT(MediaProbe::bandLevel(video, 440), 0.03);
        EXPECT_TRUE(MediaProbe::decodesCleanly(video));
    }
}
