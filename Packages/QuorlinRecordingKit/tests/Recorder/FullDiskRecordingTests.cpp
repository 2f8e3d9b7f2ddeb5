// A recording's file when the disk fills (or the writing is cut off) half way through a fragment:
// the torn fragment goes, and the file plays to the last whole one without a decoding error.
#include "MediaProbe.h"

#include <QuorlinPlatform/Media/FragmentedMp4Tail.h>
#include <QuorlinPlatform/Media/ScreenVideoWriter.h>

#include <NoiseImage.h>
#include <ScratchFilesystem.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
