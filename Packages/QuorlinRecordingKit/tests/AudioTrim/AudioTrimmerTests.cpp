#include "AudioTrim/AudioFixtures.h"

#include <QuorlinRecordingKit/AudioTrim/AudioTrimmer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

QString contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList hiddenFilesIn(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

} // namespace

TEST(AudioTrimmer, OutputNamesTakeTheFirstFreeNameBesideTheSource)
{
    struct Case {
        const char* source;
        QStringList present;
        QStringList folders;
        const char* expected;
    };
    const Case cases[] = {
        { "memo.m4a", {}, {}, "memo Trimmed.m4a" },
        { "memo.m4a", { "memo Trimmed.m4a", "memo Trimmed 2.m4a" }, {}, "memo Trimmed 3.m4a" },
        { "memo.m4a", { "memo Trimmed.m4a", "memo Trimmed 3.m4a" }, {}, "memo Trimmed 2.m4a" },
        { "memo.m4a", { "memo Trimmed 2.m4a" }, {}, "memo Trimmed.m4a" },
        { "talk.wav", {}, {}, "talk Trimmed.m4a" },
        { "talk", {}, {}, "talk Trimmed.m4a" },
        { "memo Trimmed.m4a", {}, {}, "memo Trimmed Trimmed.m4a" },
        { "memo.m4a", {}, { "memo Trimmed.m4a" }, "memo Trimmed 2.m4a" },
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        for (const QString& name : c.present)
            touch(folder.filePath(name));
        for (const QString& name : c.folders)
            QDir(folder.path()).mkdir(name);
        EXPECT_EQ(AudioTrimmer::defaultTrimOutputURL(folder.filePath(QString::fromUtf8(c.source))),
            folder.filePath(QString::fromUtf8(c.expected)))
            << c.source << " with " << c.present.join(QStringLiteral(", ")).toStdString();
    }
}

// The kept parts come out to the sample: each decoded part lines up with its source part at lag 0,
// in the given order, and the file is the kept length plus at most one AAC frame.
TEST(AudioTrimmer, KeptRangesAreJoinedToTheSampleInTheGivenOrder)
{
    QTemporaryDir folder;
    const int rate = 48000;
    const std::vector<float> source = AudioFixtures::noise(12 * rate, 7);
    const QString wav = folder.filePath(QStringLiteral("memo.wav"));
    ASSERT_TRUE(AudioFixtures::writeWav(wav, rate, 1, source));

    struct Case {
        const char* name;
        QList<MediaTimeRange> ranges;
    };
    const Case cases[] = {
        { "forward", { MediaTimeRange::fromSeconds(0, 5), MediaTimeRange::fromSeconds(8, 10) } },
        { "reversed", { MediaTimeRange::fromSeconds(8, 10), MediaTimeRange::fromSeconds(0, 5) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString output = folder.filePath(QString::fromUtf8(c.name) + QStringLiteral(".m4a"));
        const AudioTrimmer::Result result = AudioTrimmer::saveKeepRanges(wav, output, c.ranges);
        ASSERT_FALSE(result.error) << result.error->localizedDescription().toStdString();
        ASSERT_EQ(result.path, output);

        const auto probed = MediaProbe::probe(output);
        ASSERT_TRUE(probed);
        const auto audio = MediaProbe::streams(*probed, QStringLiteral("audio"));
        ASSERT_EQ(audio.size(), 1);
        EXPECT_EQ(audio.first().value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        EXPECT_EQ(audio.first().value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
        EXPECT_EQ(audio.first().value(QStringLiteral("channels")).toInt(), 1);
        const double length = AudioFixtures::durationOf(output);
        EXPECT_GE(length, 7.0 - 1e-6);
        EXPECT_LE(length, 7.0 + 1024.0 / rate + 1e-6);

        const std::vector<float> decoded = AudioFixtures::decodeMono(output);
        ASSERT_GE(decoded.size(), size_t(7 * rate));
        qint64 offset = 0;
        for (const MediaTimeRange& range : c.ranges) {
            const qint64 start = MediaTimeRange::sampleAt(range.start, rate);
            const qint64 count = MediaTimeRange::sampleAt(range.end, rate) - start;
            EXPECT_EQ(AudioFixtures::bestLag(decoded, offset, source, start, count), 0)
                << "part from " << range.startSeconds() << " s";
            offset += count;
        }
        EXPECT_TRUE(hiddenFilesIn(folder.path()).isEmpty());
    }
}

TEST(AudioTrimmer, RangesOfOneHundredthOfASecondOrLessAreLeftOut)
{
    QTemporaryDir folder;
    const int rate = 48000;
    const QString wav = folder.filePath(QStringLiteral("memo.wav"));
    ASSERT_TRUE(AudioFixtures::writeWav(wav, rate, 1, AudioFixtures::noise(3 * rate, 3)));
    struct Case {
        double tiny;
        double expected;
    };
    for (const Case c : { Case { 0.01, 1.0 }, Case { 0.011, 1.0 + 7.0 / 600 } }) {
        const QString output = folder.filePath(QStringLiteral("out %1.m4a").arg(c.tiny));
        const auto result = AudioTrimmer::saveKeepRanges(
            wav, output, { MediaTimeRange::fromSeconds(0.5, 0.5 + c.tiny), MediaTimeRange::fromSeconds(1, 2) });
        ASSERT_FALSE(result.error);
        const double length = AudioFixtures::durationOf(output);
        EXPECT_GE(length, c.expected - 0.001) << c.tiny; // the edit list counts milliseconds
        EXPECT_LE(length, c.expected + 1024.0 / rate + 1e-6) << c.tiny;
    }
}

TEST(AudioTrimmer, FailuresLeaveExistingFilesAndNoPartialFile)
{
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("memo Trimmed.m4a"));
    QFile existing(output);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();

    // A movie without sound, a text file and a missing file.
    const QString silentMovie = folder.filePath(QStringLiteral("silent.mp4"));
    ASSERT_TRUE(MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("color=c=black:s=64x64:d=1"), QStringLiteral("-c:v"), QStringLiteral("libx264"), silentMovie }));
    const QString text = folder.filePath(QStringLiteral("notes.m4a"));
    touch(text);

    struct Case {
        QString source;
        AudioTrimmer::TrimError::Kind kind;
    };
    for (const Case& c : { Case { silentMovie, AudioTrimmer::TrimError::Kind::noAudioTrack },
             Case { text, AudioTrimmer::TrimError::Kind::exportFailed },
             Case { folder.filePath(QStringLiteral("gone.m4a")), AudioTrimmer::TrimError::Kind::exportFailed } }) {
        const auto result = AudioTrimmer::saveKeepRanges(c.source, output, { MediaTimeRange::fromSeconds(0, 1) });
        ASSERT_TRUE(result.error) << c.source.toStdString();
        EXPECT_EQ(result.error->kind, c.kind) << c.source.toStdString();
        EXPECT_FALSE(result.path);
        EXPECT_FALSE(result.error->localizedDescription().isEmpty());
    }
    EXPECT_EQ(contentOf(output), QStringLiteral("keep me"));
    EXPECT_TRUE(hiddenFilesIn(folder.path()).isEmpty());
}

// Another file may take the chosen name while the save runs: it is never replaced.
TEST(AudioTrimmer, ATakenOutputNameMovesOnToTheNextFreeName)
{
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("memo.wav"));
    ASSERT_TRUE(AudioFixtures::writeWav(wav, 48000, 2, AudioFixtures::noise(2 * 48000 * 2, 5)));
    const QString output = folder.filePath(QStringLiteral("memo Trimmed.m4a"));
    touch(output);
    QDir(folder.path()).mkdir(QStringLiteral("memo Trimmed 2.m4a"));
    const auto result = AudioTrimmer::saveKeepRanges(wav, output, { MediaTimeRange::fromSeconds(0, 1) });
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.path, folder.filePath(QStringLiteral("memo Trimmed 3.m4a")));
    EXPECT_EQ(contentOf(output), QStringLiteral("x"));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("memo Trimmed 2.m4a"))).isDir());
    const auto probed = MediaProbe::probe(*result.path);
    ASSERT_TRUE(probed);
    EXPECT_EQ(
        MediaProbe::streams(*probed, QStringLiteral("audio")).first().value(QStringLiteral("channels")).toInt(), 2);
}

// An AAC source keeps its bit rate; anything else is written at 192 kbit/s.
TEST(AudioTrimmer, BitRateFollowsAnAacSource)
{
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("memo.wav"));
    ASSERT_TRUE(AudioFixtures::writeWav(wav, 44100, 1, AudioFixtures::noise(3 * 44100, 9)));
    const QString aac = folder.filePath(QStringLiteral("memo.m4a"));
    ASSERT_TRUE(MediaProbe::ffmpeg({ QStringLiteral("-i"), wav, QStringLiteral("-c:a"), QStringLiteral("aac"),
        QStringLiteral("-b:a"), QStringLiteral("96k"), aac }));
    struct Case {
        QString source;
        int expected;
    };
    for (const Case& c : { Case { wav, 192000 }, Case { aac, 96000 } }) {
        const QString output = AudioTrimmer::defaultTrimOutputURL(c.source);
        const auto result = AudioTrimmer::saveKeepRanges(c.source, output, { MediaTimeRange::fromSeconds(0, 3) });
        ASSERT_FALSE(result.error);
        const auto probed = MediaProbe::probe(*result.path);
        const auto stream = MediaProbe::streams(*probed, QStringLiteral("audio")).first();
        EXPECT_EQ(stream.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("44100"));
        EXPECT_NEAR(stream.value(QStringLiteral("bit_rate")).toString().toDouble(), c.expected, c.expected * 0.2)
            << c.source.toStdString();
    }
}
