// The notes of recordings under way: held while their recording runs, found by a later start
// once nobody holds them, and never naming files a recording does not make.
#include "Recorder/RecordingJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList notes(const QTemporaryDir& folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(RecordingJournal, ANoteIsHeldWhileItsRecordingRunsAndFoundOnceItsHolderIsGone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const RecordingJournal journal(folder.path());
    const RecordingJournal::Record record { QStringLiteral("/c/Quorlin Recording 1.mp4"),
        QStringLiteral("/c/.Quorlin Recording 1-mic-0F8E3C8A-4B55-4C1F-9A52-0D2E9A1B7C3D.m4a") };

    std::unique_ptr<RecordingJournal::Entry> running = journal.begin(record);
    ASSERT_TRUE(running);
    // Held: another reader (even of this process) leaves it alone and learns its files.
    RecordingJournal::Scan scan = journal.scan();
    EXPECT_TRUE(scan.unfinished.empty());
    ASSERT_EQ(scan.running.size(), 1u);
    EXPECT_EQ(scan.running[0].videoPath, record.videoPath);
    EXPECT_EQ(scan.running[0].microphonePath, record.microphonePath);

    // Its holder gone without finishing (a crash): the next reader takes it, once.
    running.reset();
    scan = journal.scan();
    ASSERT_EQ(scan.unfinished.size(), 1u);
    EXPECT_EQ(scan.unfinished[0]->record().videoPath, record.videoPath);
    EXPECT_TRUE(journal.scan().unfinished.empty()) << "a note taken by one reader is held by it";
    EXPECT_EQ(journal.scan().running.size(), 1u);

    // Finished: nothing is left.
    scan.unfinished[0]->finished();
    scan.unfinished.clear();
    EXPECT_TRUE(notes(folder).isEmpty()) << qPrintable(notes(folder).join(QLatin1Char('|')));
    EXPECT_TRUE(journal.scan().unfinished.empty());
}

TEST(RecordingJournal, ANoteNamesOnlyTheVideoAndItsOwnSideFile)
{
    struct Case {
        const char* name;
        QByteArray text;
        bool read;
    };
    const Case cases[] = {
        { "a video and its side file",
            R"({"version":1,"video":"/c/Quorlin Recording 1.mp4","microphone":"/c/.Quorlin Recording 1-mic-0F8E3C8A-4B55-4C1F-9A52-0D2E9A1B7C3D.m4a"})",
            true },
        { "a video without a microphone", R"({"version":1,"video":"/c/Quorlin Recording 1.mp4"})", true },
        { "a relative video", R"({"version":1,"video":"Quorlin Recording 1.mp4"})", false },
        { "a path that climbs", R"({"version":1,"video":"/c/../etc/Quorlin Recording 1.mp4"})", false },
        { "not a movie", R"({"version":1,"video":"/home/teacher/thesis.odt"})", false },
        { "another file as the side file",
            R"({"version":1,"video":"/c/Quorlin Recording 1.mp4","microphone":"/home/teacher/song.m4a"})", false },
        { "another recording's side file",
            R"({"version":1,"video":"/c/Quorlin Recording 1.mp4","microphone":"/c/.Quorlin Recording 2-mic-0F8E3C8A-4B55-4C1F-9A52-0D2E9A1B7C3D.m4a"})",
            false },
        { "a side file in another folder",
            R"({"version":1,"video":"/c/Quorlin Recording 1.mp4","microphone":"/d/.Quorlin Recording 1-mic-0F8E3C8A-4B55-4C1F-9A52-0D2E9A1B7C3D.m4a"})",
            false },
        { "another version", R"({"version":2,"video":"/c/Quorlin Recording 1.mp4"})", false },
        { "half written", R"({"version":1,"vid)", false },
        { "empty", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingJournal::decode(c.text).has_value(), c.read);
    }

    // A note that is not one of ours goes from the folder; a held one stays.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const RecordingJournal journal(folder.path());
    QFile foreign(folder.filePath(QStringLiteral("0F8E3C8A-4B55-4C1F-9A52-0D2E9A1B7C3D.json")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write(R"({"version":1,"video":"/home/teacher/thesis.odt"})");
    foreign.close();
    const std::unique_ptr<RecordingJournal::Entry> held
        = journal.begin({ QStringLiteral("/c/Quorlin Recording 3.mp4"), std::nullopt });
    ASSERT_TRUE(held);
    const RecordingJournal::Scan scan = journal.scan();
    EXPECT_TRUE(scan.unfinished.empty());
    EXPECT_EQ(notes(folder).size(), 1) << qPrintable(notes(folder).join(QLatin1Char('|')));
}
