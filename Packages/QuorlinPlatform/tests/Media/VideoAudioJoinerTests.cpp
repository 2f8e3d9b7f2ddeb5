#include <QuorlinPlatform/Media/VideoAudioJoiner.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <optional>
#include <thread>

namespace {

bool runFfmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A WAV header that claims `bytes` of 16-bit mono samples at 44.1 kHz, the file made sparse: hours
// of sound that cost nothing to make.
bool sparseWav(const QString& path, qint64 bytes)
{
    const auto le = [](quint32 value, int size) {
        QByteArray out(size, '\0');
        for (int i = 0; i < size; ++i)
            out[i] = char((value >> (8 * i)) & 0xff);
        return out;
    };
    const quint32 data = quint32(bytes - 44);
    const QByteArray header = "RIFF" + le(data + 36, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4)
        + le(88200, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header) == header.size() && file.resize(bytes);
}

} // namespace

// Putting hours of sound under a film is stopped by its flag within moments, wherever it is: the
// join answers `cancelled` (not a failure, not a finished film) long before the sound's end.
TEST(VideoAudioJoiner, ACancelStopsTheSoundPassAtOnce)
{
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("silent.mp4"));
    ASSERT_TRUE(runFfmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("color=c=black:s=16x16:r=1:d=7200"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-preset"), QStringLiteral("ultrafast"), video }));
    const QString sound = folder.filePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(sparseWav(sound, qint64(2) << 30));
    const QString film = folder.filePath(QStringLiteral("film.mp4"));

    std::atomic<bool> cancelled { false };
    std::atomic<bool> ended { false };
    std::optional<VideoAudioJoiner::Result> result;
    std::thread join([&] {
        result = VideoAudioJoiner::join(video, sound, 0, film, &cancelled);
        ended = true;
    });
    // Once the film has begun to fill, the join is in its sound pass: two hours of it are to come.
    const bool underWay = QuorlinTest::waitUntil([&] { return ended || QFileInfo(film).size() > 0; });
    cancelled = true;
    const bool stopped = QuorlinTest::waitUntil([&] { return ended.load(); });
    if (!stopped) {
        join.detach();
        FAIL() << "the join did not stop";
    }
    join.join();
    ASSERT_TRUE(underWay);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->cancelled) << "the join ran to its end before the cancel";
    EXPECT_FALSE(result->ok);
}

// Without a cancel the same join runs to a whole film (the flag is only read, never required).
TEST(VideoAudioJoiner, AShortFilmGetsItsSoundWithAFlagThatIsNeverSet)
{
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("silent.mp4"));
    ASSERT_TRUE(runFfmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("color=c=black:s=16x16:r=10:d=2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-preset"), QStringLiteral("ultrafast"), video }));
    const QString sound = folder.filePath(QStringLiteral("tone.m4a"));
    ASSERT_TRUE(runFfmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=duration=3"), QStringLiteral("-c:a"), QStringLiteral("aac"), sound }));
    std::atomic<bool> cancelled { false };
    const VideoAudioJoiner::Result result
        = VideoAudioJoiner::join(video, sound, 0.5, folder.filePath(QStringLiteral("film.mp4")), &cancelled);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.audioPlaced);
}
