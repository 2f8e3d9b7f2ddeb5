// A recording's file when the disk fills (or the writing is cut off) half way through a fragment:
// the torn fragment goes, and the file plays to the last whole one without a decoding error.
#include "MediaProbe.h"

#include <QuorlinPlatform/Media/AudioFileWriter.h>
#include <QuorlinPlatform/Media/FragmentedMp4Tail.h>
#include <QuorlinPlatform/Media/ScreenVideoWriter.h>

#include <NoiseImage.h>
#include <ScratchFilesystem.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

ScreenVideoWriterSettings noisySettings(const QString& path)
{
    ScreenVideoWriterSettings settings;
    settings.path = path;
    settings.width = 320;
    settings.height = 240;
    settings.bitRate = 4000000;
    settings.frameRate = 30;
    settings.systemAudio = true;
    settings.live = true;
    return settings;
}

// Pictures of noise (each frame new, so every fragment is large) and a tone, up to `frames` of
// them or until the writer fails. Answers how many pictures went in.
int writeNoise(ScreenVideoWriter& writer, int frames)
{
    std::vector<float> tone(1600 * 2, 0.2f);
    for (int i = 0; i < frames; ++i) {
        if (!writer.appendVideo(noiseImage(QSize(320, 240), quint32(i)), i / 30.0))
            return i;
        if (!writer.appendAudio(tone.data(), 1600, i / 30.0))
            return i;
    }
    return frames;
}

// The file's length in seconds, as ffprobe reads it (0 when it cannot).
double probedSeconds(const QString& path)
{
    const auto probed = MediaProbe::probe(path);
    return probed ? probed->value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble()
                  : 0.0;
}

// The room left on the disk as the file is finished, from none to more than its end takes: the
// trailer's last bytes, the last fragment's end, a fragment and a half.
constexpr qint64 roomsAtTheEnd[] = { 0, 4 * 1024, 12 * 1024, 24 * 1024, 48 * 1024, 96 * 1024, 160 * 1024,
    1024 * 1024 };

} // namespace

TEST(FragmentedMp4Tail, AFileCutOffMidFragmentEndsAtItsLastWholeFragmentAndPlays)
{
    QTemporaryDir folder;
    const QString whole = folder.filePath(QStringLiteral("whole.mp4"));
    auto writer = ScreenVideoWriter::create(noisySettings(whole));
    ASSERT_TRUE(writer->startWriting());
    ASSERT_EQ(writeNoise(*writer, 120), 120);
    ASSERT_TRUE(writer->finishWriting());
    const qint64 size = QFileInfo(whole).size();

    struct Case {
        const char* name;
        qint64 cutAt;
        bool plays;
        // Cut off there, the file stops players with a decoding error.
        bool tornFails;
    };
    const Case cases[] = {
        { "a third into the file", size / 3, true, true },
        { "two thirds into the file", size * 2 / 3, true, true },
        // Into the index at the very end, which nothing needs.
        { "a few bytes short of its end", size - 5, true, false },
        { "the file as it was finished", size, true, false },
        // The header is whole, no fragment is: nothing to play.
        { "inside the first fragment", 1500, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("cut.mp4"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(whole, path));
        ASSERT_TRUE(QFile(path).resize(c.cutAt));
        if (c.tornFails) {
            EXPECT_FALSE(MediaProbe::decodesCleanly(path)) << "the fixture does not show the fault";
        }
        const FragmentedMp4Tail::Result result = FragmentedMp4Tail::cutAfterLastWholeFragment(path);
        EXPECT_TRUE(result.readable);
        EXPECT_EQ(result.keptBytes, QFileInfo(path).size());
        EXPECT_LE(result.keptBytes, c.cutAt);
        EXPECT_EQ(result.cut, c.cutAt != size);
        EXPECT_EQ(result.wholeFragments > 0, c.plays);
        const auto probed = MediaProbe::probe(path, true);
        ASSERT_TRUE(probed);
        const qsizetype pictures = MediaProbe::videoPacketTimes(*probed).size();
        if (!c.plays) {
            EXPECT_EQ(pictures, 0);
            continue;
        }
        EXPECT_GE(pictures, 10);
        EXPECT_TRUE(MediaProbe::decodesCleanly(path)) << "a torn fragment is left at the end";
    }
}

TEST(ScreenVideoWriter, AFullDiskLeavesTheWholeFragmentsThatPlay)
{
    struct Case {
        const char* name;
        qint64 diskBytes;
        bool keepsPictures;
    };
    const Case cases[] = {
        { "room for a few seconds", 1200 * 1024, true },
        // Room for the header, not for the first second.
        { "full within the first second", 24 * 1024, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorlinTest::ScratchFilesystem disk(c.diskBytes);
        if (!disk.isMounted())
            GTEST_SKIP() << qPrintable(disk.whyNotMounted());
        const QString path = disk.path() + QStringLiteral("/movie.mp4");
        auto writer = ScreenVideoWriter::create(noisySettings(path));
        ASSERT_TRUE(writer->startWriting());
        const int written = writeNoise(*writer, 30 * 60);
        ASSERT_LT(written, 30 * 60) << "the disk never filled";
        EXPECT_EQ(writer->status(), ScreenVideoWriter::Status::failed);
        EXPECT_EQ(writer->failure(), MediaWriteFailure::diskFull);
        writer->cancelWriting();
        EXPECT_EQ(writer->hasPlayablePart(), c.keepsPictures);
        const auto probed = MediaProbe::probe(path, true);
        ASSERT_TRUE(probed) << "the file cannot be read at all";
        const qsizetype pictures = MediaProbe::videoPacketTimes(*probed).size();
        if (!c.keepsPictures) {
            EXPECT_EQ(pictures, 0);
            continue;
        }
        EXPECT_GE(pictures, 30);
        EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1);
        EXPECT_TRUE(MediaProbe::decodesCleanly(path)) << "the kept part does not play to its end";
    }
}

// The disk fills as the writer finishes: whatever the room left, the file ends with its last whole
// fragment and plays to its end; the writer says it finished only when the whole recording is in.
// (The last bytes of a file leave the muxer only as it is closed: a disk that filled there left a
// torn end behind a writer that said it had finished.)
TEST(ScreenVideoWriter, ADiskThatFillsAsTheFileIsFinishedLeavesItWholeToItsLastFragment)
{
    int finished = 0;
    int cut = 0;
    for (const qint64 room : roomsAtTheEnd) {
        SCOPED_TRACE(room);
        QuorlinTest::ScratchFilesystem disk(4 * 1024 * 1024);
        if (!disk.isMounted())
            GTEST_SKIP() << qPrintable(disk.whyNotMounted());
        const QString path = disk.path() + QStringLiteral("/movie.mp4");
        auto writer = ScreenVideoWriter::create(noisySettings(path));
        ASSERT_TRUE(writer->startWriting());
        // A second and a half: one whole fragment on the disk, half of one in the muxer.
        ASSERT_EQ(writeNoise(*writer, 45), 45);
        ASSERT_TRUE(disk.fillUntilFree(room));
        if (writer->finishWriting()) {
            ++finished;
            EXPECT_EQ(writer->status(), ScreenVideoWriter::Status::completed);
            EXPECT_NEAR(probedSeconds(path), 1.5, 0.05) << "a finished file lacks its end";
        } else {
            ++cut;
            EXPECT_EQ(writer->failure(), MediaWriteFailure::diskFull);
            writer->cancelWriting();
            EXPECT_TRUE(writer->hasPlayablePart());
            // Its first fragment, at least, and not its end.
            const double seconds = probedSeconds(path);
            EXPECT_GE(seconds, 0.95);
            EXPECT_LT(seconds, 1.45);
        }
        const QString decoding = MediaProbe::decodeErrors(path);
        EXPECT_TRUE(decoding.isEmpty()) << qPrintable(decoding);
    }
    EXPECT_GT(finished, 0) << "no room was enough to finish";
    EXPECT_GT(cut, 0) << "the disk never filled as the file was finished";
}

// The same for the microphone's side file.
TEST(AudioFileWriter, ADiskThatFillsAsTheFileIsFinishedLeavesItWholeToItsLastFragment)
{
    std::vector<float> tone(480 * 2);
    for (int i = 0; i < 480; ++i)
        tone[size_t(i) * 2] = tone[size_t(i) * 2 + 1] = 0.3f * float(std::sin(2 * M_PI * 660 * i / 48000.0));
    int finished = 0;
    int cut = 0;
    for (const qint64 room : roomsAtTheEnd) {
        SCOPED_TRACE(room);
        QuorlinTest::ScratchFilesystem disk(1024 * 1024);
        if (!disk.isMounted())
            GTEST_SKIP() << qPrintable(disk.whyNotMounted());
        const QString path = disk.path() + QStringLiteral("/voice.m4a");
        auto writer = AudioFileWriter::create(path, 48000, 2, 128000);
        // Two seconds and a half: two whole fragments on the disk, half of one in the muxer.
        for (int i = 0; i < 250; ++i)
            ASSERT_TRUE(writer->append(tone.data(), 480, i * 0.01));
        ASSERT_TRUE(disk.fillUntilFree(room));
        if (writer->finish()) {
            ++finished;
            EXPECT_NEAR(probedSeconds(path), 2.5, 0.05) << "a finished file lacks its end";
        } else {
            ++cut;
            EXPECT_EQ(writer->failure(), MediaWriteFailure::diskFull);
            const double seconds = probedSeconds(path);
            EXPECT_GE(seconds, 1.95);
            EXPECT_LT(seconds, 2.45);
        }
        const QString decoding = MediaProbe::decodeErrors(path);
        EXPECT_TRUE(decoding.isEmpty()) << qPrintable(decoding);
    }
    EXPECT_GT(finished, 0) << "no room was enough to finish";
    EXPECT_GT(cut, 0) << "the disk never filled as the file was finished";
}
