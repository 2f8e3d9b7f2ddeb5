#include "Sessions/SessionAudioFixtures.h"
#include "Sessions/SessionRecorderFixture.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Sessions/SessionJournal.h>
#include <QuorlinLectureKit/Sessions/SessionRecovery.h>
#include <QuorlinPlatform/Audio/FakeAudioCaptureSource.h>

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cmath>

namespace {

LectureSession startedSession()
{
    LectureSession session;
    session.startedAt = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), QTimeZone::utc());
    session.sourceURL = QStringLiteral("/home/teacher/Week 1.pdf");
    session.sourceName = QStringLiteral("Week 1.pdf");
    return session;
}

QList<SessionTimedEvent> someEvents()
{
    SerializedDrawnItem item = *SerializedDrawnItem::fromItem(
        DrawnItem(QUuid::createUuid(), DrawShape::brush({ { 0.1, 0.1 }, { 0.2, 0.2 } }), Qt::red, std::nullopt, 3.0,
            false, DrawFillStyle::solid, DrawLineStyle::solid, true, 1.0, 0.0, std::nullopt));
    return { { 0.5, SessionEvent::slideChanged(1) }, { 1.25, SessionEvent::drawingAdded(1, item) },
        { 2.0, SessionEvent::bookmark(QStringLiteral("Proof"), SessionBookmarkCategory::note) } };
}

bool appendRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

// A journal of startedSession() with someEvents(), closed as a crash would leave it.
QString writtenJournal(const QTemporaryDir& dir, const QString& name = QStringLiteral("quorlin-session-A.journal"))
{
    const QString path = dir.filePath(name);
    SessionJournal journal;
    if (!journal.open(path, startedSession()))
        return {};
    for (const SessionTimedEvent& event : someEvents())
        journal.appendEvent(event);
    journal.appendAudioStartOffset(0.375);
    journal.close();
    return path;
}

} // namespace

TEST(SessionJournal, WhatWasAppendedReadsBackPrivately)
{
    QTemporaryDir dir;
    const QString path = writtenJournal(dir);
    ASSERT_FALSE(path.isEmpty());
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::optional<SessionJournal::Contents> read = SessionJournal::read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->skippedLines, 0);
    EXPECT_EQ(read->session.startedAt, startedSession().startedAt);
    EXPECT_EQ(read->session.sourceName, startedSession().sourceName);
    EXPECT_EQ(read->session.events, someEvents());
    EXPECT_EQ(read->session.audioStartOffset, 0.375);
    EXPECT_EQ(SessionJournal::audioPathFor(path), dir.filePath("quorlin-session-A.m4a"));
}

// What a crash, a full disk or another program can leave after a good start: the lines before
// and after the damage are kept, the damage is counted and left out.
TEST(SessionJournal, DamagedLinesAreLeftOutAndTheRestKept)
{
    struct Case {
        const char* name;
        QByteArray appended; // after the three events
        int keptAfter; // events after the damage that are still read (one good line follows)
        int skipped;
    };
    const QByteArray good = R"({"event":{"elapsedSeconds":3,"event":{"slideChanged":{"index":2}}}})"
                            "\n";
    const Case cases[] = {
        { "a torn last line", QByteArray(R"({"event":{"elapsedSeconds":3,"eve)"), 0, 1 },
        { "garbage between lines", "\x01\xff garbage\n" + good, 1, 1 },
        { "an empty line", "\n" + good, 1, 1 },
        { "a line with two members",
            R"({"event":{},"session":{}})"
            "\n" + good,
            1, 1 },
        { "an event of an unknown kind",
            R"({"event":{"elapsedSeconds":3,"event":{"explode":{}}}})"
            "\n" + good,
            1, 1 },
        { "a negative time",
            R"({"event":{"elapsedSeconds":-4,"event":{"slideChanged":{"index":2}}}})"
            "\n" + good,
            1, 1 },
        { "a second session line",
            R"({"session":{"startedAt":"2030-01-01T00:00:00Z","events":[]}})"
            "\n" + good,
            1, 1 },
        { "an oversized line", QByteArray(SessionJournal::maximumLineSize + 10, 'x') + "\n" + good, 1, 1 },
        // Read in more than one piece, and kept.
        { "a long line within the limit",
            R"({"event":{"elapsedSeconds":3,"event":{"slideChanged":{"index":2}}})" + QByteArray(300000, ' ')
                + "}\n" + good,
            2, 0 },
        { "an oversized last line without its end", QByteArray(SessionJournal::maximumLineSize + 10, 'x'), 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = writtenJournal(dir);
        ASSERT_TRUE(appendRaw(path, c.appended));
        const std::optional<SessionJournal::Contents> read = SessionJournal::read(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->skippedLines, c.skipped);
        ASSERT_EQ(read->session.events.size(), someEvents().size() + c.keptAfter);
        EXPECT_EQ(read->session.events.mid(0, someEvents().size()), someEvents());
        EXPECT_EQ(read->session.startedAt, startedSession().startedAt) << "a later session line changes nothing";
        if (c.keptAfter > 0) {
            EXPECT_EQ(read->session.events.last().event, SessionEvent::slideChanged(2));
        }
    }
}

// Without its first line there is no session to save.
TEST(SessionJournal, AJournalThatDoesNotStartWithASessionIsNotOne)
{
    const QByteArray event = R"({"event":{"elapsedSeconds":3,"event":{"slideChanged":{"index":2}}}})"
                             "\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "empty", {} },
        { "events only", event + event },
        { "a torn first line", R"({"session":{"startedAt":"2025-03-14T09:26)" },
        { "garbage", QByteArray(4096, '\xfe') + "\n" + event },
        { "a session without its start",
            R"({"session":{"events":[]}})"
            "\n" + event },
        { "an oversized first line", QByteArray(SessionJournal::maximumLineSize + 1, '{') + "\n" + event },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("quorlin-session-B.journal");
        ASSERT_TRUE(appendRaw(path, c.bytes) || c.bytes.isEmpty());
        QFile(path).open(QIODevice::Append);
        QString error;
        EXPECT_FALSE(SessionJournal::read(path, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(SessionJournal, AnOpenJournalIsInUseAndAClosedOneIsNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("quorlin-session-C.journal");
    {
        SessionJournal journal;
        ASSERT_TRUE(journal.open(path, startedSession()));
        EXPECT_TRUE(SessionJournal::isInUse(path));
        EXPECT_TRUE(SessionRecovery::unfinishedJournals(dir.path()).isEmpty());
        // A journal is made new: an existing one is never taken over.
        SessionJournal second;
        EXPECT_FALSE(second.open(path, startedSession()));
    }
    EXPECT_FALSE(SessionJournal::isInUse(path));
    EXPECT_EQ(SessionRecovery::unfinishedJournals(dir.path()), QStringList { path });
}

// A recorder cut off mid-lecture (its files copied as they are at that moment, as a kill leaves
// them) is saved by the recovery as a normal session: its events, and audio that plays up to the
// last whole second.
TEST(SessionJournal, ASessionCutOffMidLectureIsRecoveredWithItsEventsAndAudio)
{
    QTemporaryDir dir;
    FakeSessionSettings settings;
    settings.folder = dir.filePath("Quorlin Sessions");
    FakeAudioCaptureSource* source = nullptr;
    SessionAudioRecorder::Environment microphone { [&source] {
                                                      auto made = std::make_unique<FakeAudioCaptureSource>();
                                                      source = made.get();
                                                      return made;
                                                  },
        {}, {} };
    SessionRecorder recorder(&settings, microphone);
    recorder.start();
    ASSERT_TRUE(recorder.isRecording());
    ASSERT_NE(source, nullptr);
    const QString journal = recorder.journalPath();
    ASSERT_FALSE(journal.isEmpty());
    EXPECT_TRUE(SessionJournal::isInUse(journal));
    // Other cases of this process may have left journals in the shared cache folder: only this
    // session's must not be offered for recovery.
    EXPECT_FALSE(SessionRecovery::unfinishedJournals(SessionRecorder::temporaryAudioFolder(), 1000).contains(journal))
        << "the running session is not recovered";

    // Four seconds of speech, page turns between.
    std::vector<float> samples(48000 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * float(std::sin(double(i / 2) * 0.06));
    for (int second = 0; second < 4; ++second) {
        source->deliver(samples.data(), 48000, 50.0 + second);
        settings.setPageIndex(second + 1);
    }
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.currentEventCount() == 4; }));

    // The kill: the files as they are now, elsewhere.
    QTemporaryDir crashed;
    const QString leftJournal = crashed.filePath(QFileInfo(journal).fileName());
    const QString leftAudio = SessionJournal::audioPathFor(leftJournal);
    ASSERT_TRUE(QFile::copy(journal, leftJournal));
    ASSERT_TRUE(QFile::copy(SessionJournal::audioPathFor(journal), leftAudio));
    EXPECT_EQ(SessionRecovery::unfinishedJournals(crashed.path()), QStringList { leftJournal });

    const QString recovered = dir.filePath("Recovered");
    const std::optional<QString> json = SessionRecovery::recover(leftJournal, recovered, {});
    ASSERT_TRUE(json);
    const std::optional<LectureSession> session = LectureSession::load(*json);
    ASSERT_TRUE(session);
    ASSERT_EQ(session->events.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(session->events[i].event, SessionEvent::slideChanged(i + 1));
    ASSERT_TRUE(session->endedAt);
    EXPECT_GE(*session->endedAt, session->startedAt);
    ASSERT_TRUE(session->audioFile);
    const std::optional<QString> audio = session->audioPath(*json, true);
    ASSERT_TRUE(audio);
    const std::optional<double> seconds = SessionAudioFixtures::duration(*audio);
    ASSERT_TRUE(seconds);
    EXPECT_GE(*seconds, 2.0) << "the whole fragments written before the cut";
    EXPECT_EQ(SessionAudioFixtures::audioFormat(*audio), "aac,44100,1");
    EXPECT_FALSE(QFile::exists(leftJournal));
    EXPECT_FALSE(QFile::exists(leftAudio));

    // The recorder itself still finishes its session normally; its journal goes with the save.
    EXPECT_TRUE(recorder.stopAndSave());
    EXPECT_FALSE(QFile::exists(journal));
}

// A session cut off by a crash lasts as long as what was recorded: to its last event, or to the
// end of its audio when the microphone went on after it (the audio began at its start offset).
// The length is stored only where the last event does not give it, and the library reads it;
// the recovered session gets the deck's thumbnail as a stop gives one.
TEST(SessionRecovery, ARecoveredSessionLastsAsLongAsWhatWasRecorded)
{
    struct Case {
        const char* name;
        QList<SessionTimedEvent> events;
        std::optional<double> audioSeconds;
        std::optional<double> audioStartOffset;
        double duration;
        bool stored;
    };
    const QList<SessionTimedEvent> lateEvents = someEvents() + QList<SessionTimedEvent> {
        { 9.0, SessionEvent::bookmark(QStringLiteral("End"), SessionBookmarkCategory::conclusion) }
    };
    const Case cases[] = {
        { "the journal alone", someEvents(), std::nullopt, 0.375, 2.0, false },
        { "audio longer than the events", someEvents(), 6.0, 0.375, 6.375, true },
        { "audio whose start was never known", someEvents(), 5.0, std::nullopt, 5.0, true },
        { "events later than the audio", lateEvents, 3.0, 0.375, 9.0, false },
        { "audio and no event", {}, 4.0, 0.5, 4.5, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString journalPath = dir.filePath("quorlin-session-D.journal");
        {
            SessionJournal journal;
            ASSERT_TRUE(journal.open(journalPath, startedSession()));
            for (const SessionTimedEvent& event : c.events)
                journal.appendEvent(event);
            if (c.audioStartOffset)
                journal.appendAudioStartOffset(*c.audioStartOffset);
            journal.close();
        }
        if (c.audioSeconds) {
            // As the recorder leaves it: mono AAC at 44.1 kHz in fragments.
            ASSERT_TRUE(SessionAudioFixtures::run("ffmpeg",
                { "-v", "error", "-y", "-f", "lavfi", "-i",
                    QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(*c.audioSeconds), "-ac",
                    "1", "-c:a", "aac", "-movflags", "+frag_keyframe+empty_moov+default_base_moof", "-f", "mp4",
                    SessionJournal::audioPathFor(journalPath) }));
        }
        QStringList decksAsked;
        const SessionRecovery::DeckThumbnailMaker thumbnail
            = [&decksAsked](const std::optional<QString>& deck, const QString& output) -> std::optional<QString> {
            decksAsked.append(deck.value_or(QString()));
            QImage picture(240, 135, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            return picture.save(output, "PNG") ? std::optional(QFileInfo(output).fileName()) : std::nullopt;
        };

        const QString folder = dir.filePath("Sessions");
        const std::optional<QString> json = SessionRecovery::recover(journalPath, folder, thumbnail);
        ASSERT_TRUE(json);
        const std::optional<LectureSession> session = LectureSession::load(*json);
        ASSERT_TRUE(session);
        EXPECT_NEAR(session->duration(), c.duration, 0.1);
        EXPECT_EQ(session->storedDuration.has_value(), c.stored);
        QFile file(*json);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().contains("\"duration\""), c.stored) << "a length the last event gives is not stored";
        ASSERT_TRUE(session->endedAt);
        EXPECT_GE(session->startedAt.msecsTo(*session->endedAt), qint64(session->duration() * 1000));
        if (c.audioSeconds) {
            const std::optional<QString> audio = session->audioPath(*json, true);
            ASSERT_TRUE(audio);
            const std::optional<double> audioLength = SessionAudioFixtures::duration(*audio);
            ASSERT_TRUE(audioLength);
            EXPECT_GE(session->duration() + 0.05, c.audioStartOffset.value_or(0) + *audioLength)
                << "the session runs as long as its audio";
        }

        const QList<SessionLibrary::Entry> listed = SessionLibrary::scan(QUrl::fromLocalFile(folder));
        ASSERT_EQ(listed.size(), 1);
        EXPECT_DOUBLE_EQ(listed.first().duration, session->duration());
        EXPECT_EQ(decksAsked, QStringList { QStringLiteral("/home/teacher/Week 1.pdf") });
        ASSERT_TRUE(listed.first().thumbnailURL);
        EXPECT_EQ(QImage(listed.first().thumbnailURL->toLocalFile()).size(), QSize(240, 135));
    }
}

// A session runs 24 hours at most: a journal with events past that and sound recorded on past it
// (a microphone left on through the night) is saved as a session the reader takes, and what was
// left out is said, to the teacher and in the log.
TEST(SessionRecovery, WhatLiesPastTheLongestLengthIsLeftOutAndSaid)
{
    QTemporaryDir dir;
    const QString journalPath = dir.filePath("quorlin-session-L.journal");
    const double day = LectureSession::longestSeconds;
    {
        SessionJournal journal;
        ASSERT_TRUE(journal.open(journalPath, startedSession()));
        for (const double at : { 10.0, day - 400, day + 1, day + 3600 })
            journal.appendEvent({ at, SessionEvent::bookmark(QString::number(at), SessionBookmarkCategory::note) });
        journal.appendAudioStartOffset(0.5);
        journal.close();
    }
    // Sound of a little over a day: a few packets, then the rest a day later (copied, not encoded).
    const QString tone = dir.filePath("tone.m4a");
    ASSERT_TRUE(SessionAudioFixtures::run("ffmpeg",
        { "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=2", "-ac", "1",
            "-c:a", "aac", tone }));
    ASSERT_TRUE(SessionAudioFixtures::run("ffmpeg",
        { "-v", "error", "-y", "-i", tone, "-c:a", "copy", "-bsf:a",
            QStringLiteral("setts=ts='if(gte(N,5),TS+%1/TB,TS)'").arg(day), "-movflags",
            "+frag_keyframe+empty_moov+default_base_moof", "-f", "mp4", SessionJournal::audioPathFor(journalPath) }));

    QStringList lines;
    const QuorlinLogSink previous = setQuorlinLogSink([&lines](const QString& line) { lines.append(line); });
    SessionRecovery::PastLongest dropped;
    const std::optional<QString> json = SessionRecovery::recover(journalPath, dir.filePath("Sessions"), {}, &dropped);
    setQuorlinLogSink(previous);
    ASSERT_TRUE(json);

    const std::optional<LectureSession> session = LectureSession::load(*json);
    ASSERT_TRUE(session) << "the reader takes the recovered session";
    EXPECT_DOUBLE_EQ(session->duration(), day);
    ASSERT_EQ(session->events.size(), 2);
    EXPECT_EQ(session->events.last().elapsedSeconds, day - 400);
    ASSERT_TRUE(session->audioPath(*json, true)) << "the sound is kept";
    EXPECT_EQ(dropped.events, 2);
    EXPECT_NEAR(dropped.soundSeconds, 2.7, 0.3);
    const QList<SessionLibrary::Entry> listed = SessionLibrary::scan(QUrl::fromLocalFile(dir.filePath("Sessions")));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_FALSE(listed.first().damage);

    EXPECT_EQ(SessionRecovery::pastLongestMessage(dropped),
        "The recovered session ends at 24 hours, the longest a session may run; 2 events and about 1 min of sound "
        "after that were left out.");
    const QStringList said = lines.filter(QStringLiteral("left out past"));
    ASSERT_EQ(said.size(), 1) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(said.first().contains(QStringLiteral("events=2"))) << qPrintable(said.first());

    // recordedDuration never goes past the day either, whatever the sound's length.
    EXPECT_DOUBLE_EQ(SessionRecovery::recordedDuration(startedSession(), 25 * 3600.0), day);
}
