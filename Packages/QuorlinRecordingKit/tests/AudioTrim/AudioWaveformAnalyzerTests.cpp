#include "AudioTrim/AudioFixtures.h"

#include <QuorlinRecordingKit/AudioTrim/AudioWaveformAnalyzer.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AudioWaveformAnalyzer, LevelsOfRealFiles)
{
    QTemporaryDir folder;
    const int rate = 48000;
    // 4 s: the first second at full scale, the rest at a quarter.
    std::vector<float> loudThenQuiet(size_t(4 * rate));
    for (size_t i = 0; i < loudThenQuiet.size(); ++i)
        loudThenQuiet[i] = (i % 2 ? 1.0f : -1.0f) * (i < size_t(rate) ? 1.0f : 0.25f);
    const QString levels = folder.filePath(QStringLiteral("levels.wav"));
    ASSERT_TRUE(AudioFixtures::writeWav(levels, rate, 1, loudThenQuiet));
    const QList<double> values = AudioWaveformAnalyzer::samples(levels, 96);
    ASSERT_EQ(values.size(), 96);
    EXPECT_DOUBLE_EQ(values.first(), 1.0);
    EXPECT_NEAR(values.last(), 0.5, 0.01);
    EXPECT_EQ(AudioWaveformAnalyzer::samples(levels, 10).size(), 24);

    const QString silence = folder.filePath(QStringLiteral("silence.wav"));
    ASSERT_TRUE(AudioFixtures::writeWav(silence, rate, 1, std::vector<float>(size_t(rate), 0.0f)));
    EXPECT_EQ(AudioWaveformAnalyzer::samples(silence, 96), QList<double>(96, 0.06));

    // Sound on the right channel only, in the second half.
    std::vector<float> stereo(size_t(2 * rate * 2), 0.0f);
    for (size_t frame = size_t(rate); frame < size_t(2 * rate); ++frame)
        stereo[frame * 2 + 1] = frame % 2 ? 0.8f : -0.8f;
    const QString oneSided = folder.filePath(QStringLiteral("right.wav"));
    ASSERT_TRUE(AudioFixtures::writeWav(oneSided, rate, 2, stereo));
    const QList<double> sides = AudioWaveformAnalyzer::samples(oneSided, 24);
    EXPECT_EQ(sides.first(), 0.06);
    EXPECT_EQ(sides.last(), 1.0);
}

TEST(AudioWaveformAnalyzer, FilesWithoutReadableAudioGiveThePlaceholder)
{
    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("silent.mp4"));
    ASSERT_TRUE(MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("color=c=black:s=64x64:d=1"), QStringLiteral("-c:v"), QStringLiteral("libx264"), movie }));
    const QString text = folder.filePath(QStringLiteral("notes.m4a"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some words");
    file.close();
    // A playlist pointing elsewhere is not followed.
    const QString playlist = folder.filePath(QStringLiteral("list.m4a"));
    QFile list(playlist);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("#EXTM3U\n#EXTINF:1,\nhttp://127.0.0.1:9/x.wav\n");
    list.close();
    for (const QString& path : { movie, text, playlist, folder.filePath(QStringLiteral("missing.wav")) })
        EXPECT_EQ(AudioWaveformAnalyzer::samples(path, 96), QList<double>(96, 0.08)) << path.toStdString();
}

TEST(AudioWaveformAnalyzer, NormalizeSlicesPeaks)
{
    // 200 peaks into 96 values: contiguous slices; fewer peaks than values: the rest at the floor.
    std::vector<float> peaks(200, 0.0f);
    peaks[199] = 1.0f;
    peaks[0] = 0.25f;
    const QList<double> values = AudioWaveformAnalyzer::normalize(peaks, 96);
    ASSERT_EQ(values.size(), 96);
    EXPECT_DOUBLE_EQ(values.first(), 0.5);
    EXPECT_DOUBLE_EQ(values.last(), 1.0);
    EXPECT_DOUBLE_EQ(values[50], 0.06);
    const QList<double> few = AudioWaveformAnalyzer::normalize({ 1.0f, 0.25f }, 24);
    EXPECT_DOUBLE_EQ(few[0], 1.0);
    EXPECT_DOUBLE_EQ(few[1], 0.5);
    EXPECT_DOUBLE_EQ(few[2], 0.06);
    EXPECT_EQ(AudioWaveformAnalyzer::normalize({}, 10), QList<double>(24, 0.08));
}
