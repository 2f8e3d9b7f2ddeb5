#include "Sessions/SessionAudioFixtures.h"

#include <QuorlinLectureKit/Replay/SessionReplayComposer.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/SessionMerger.h>

#include <QuorlinCore/Localization/PlainReasons.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

#include <FileContents.h>
#include <InterfaceLanguageScope.h>
#include <ScratchFilesystem.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

using namespace SessionAudioFixtures;

namespace {

class SessionMergerTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A session whose last event lies at `duration`, with a tone of `audioSeconds` when given.
    QString session(const QString& stem, double duration, std::optional<double> audioSeconds = std::nullopt,
        std::optional<QString> title = std::nullopt, std::optional<QString> sourceName = std::nullopt)
    {
        return sessionIn(dir_.path(), stem, duration, audioSeconds, title, sourceName);
    }
    QString sessionIn(const QString& folder, const QString& stem, double duration,
        std::optional<double> audioSeconds = std::nullopt, std::optional<QString> title = std::nullopt,
        std::optional<QString> sourceName = std::nullopt)
    {
        const auto inFolder = [&folder](const QString& name) { return QDir(folder).filePath(name); };
        LectureSession s;
        s.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC);
        s.endedAt = s.startedAt.addSecs(qint64(duration));
        s.audioStartOffset = 0.25;
        s.tags = QStringList { "math" };
        s.events = { { 0.5, SessionEvent::slideChanged(1) }, { duration, SessionEvent::slideChanged(2) } };
        s.title = title;
        s.sourceName = sourceName;
        if (audioSeconds) {
            s.audioFile = stem + ".m4a";
            EXPECT_TRUE(makeTone(inFolder(stem + ".m4a"), *audioSeconds));
        }
        EXPECT_TRUE(s.write(inFolder(stem + ".json")));
        return inFolder(stem + ".json");
    }

    QStringList jsonFiles() const { return QDir(dir_.path()).entryList({ "*.json" }, QDir::Files, QDir::Name); }

    SessionMerger::Options fixedClock() const
    {
        return { [] { return QDateTime(QDate(2025, 1, 9), QTime(14, 37, 59), Qt::UTC); } };
    }

    QTemporaryDir dir_;
};

TEST_F(SessionMergerTest, JoinsEventsAndAudioOnOneTimeLine)
{
    const QString base = session("base", 120, 120.0, "A");
    const QString follow = session("follow", 5, 5.0);
    const QByteArray baseBefore = QuorlinTest::fileContents(base);
    const SessionMergeResult result = SessionMerger::mergeNow(base, follow, fixedClock());
    ASSERT_FALSE(result.error) << result.error->localizedDescription().toStdString();
    EXPECT_EQ(QFileInfo(*result.sessionJSONPath).fileName(), "session-2025-01-09T14-37-59Z-merged.json");

    const auto merged = LectureSession::load(*result.sessionJSONPath);
    ASSERT_TRUE(merged);
    QList<double> times;
    for (const auto& event : merged->events)
        times.append(event.elapsedSeconds);
    EXPECT_EQ(times, QList<double>({ 0.5, 120, 120.5, 125 }));
    EXPECT_EQ(merged->title, "A + Session 2");
    EXPECT_EQ(merged->tags, QStringList { "math" });
    EXPECT_EQ(merged->audioStartOffset, 0.25);
    EXPECT_EQ(merged->endedAt, LectureSession::load(base)->endedAt);
    ASSERT_EQ(merged->audioFile, "session-2025-01-09T14-37-59Z-merged.m4a");
    const QString audio = path(*merged->audioFile);
    EXPECT_EQ(audioFormat(audio), "aac,44100,1");
    EXPECT_NEAR(duration(audio).value_or(0), 125, 0.1);
    EXPECT_EQ(QuorlinTest::fileContents(base), baseBefore);
}

TEST_F(SessionMergerTest, Titles)
{
    const struct {
        std::optional<QString> baseTitle, baseSource, followTitle, followSource;
        std::optional<QString> expected;
    } cases[] = {
        { {}, {}, {}, {}, {} },
        { {}, "Deck", "B", {}, "Deck + B" },
        { "A", {}, {}, {}, "A + Session 2" },
        { {}, {}, "B", {}, "Session 1 + B" },
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        const QString base = session(QStringLiteral("b%1").arg(n), 10, std::nullopt, c.baseTitle, c.baseSource);
        const QString follow = session(QStringLiteral("f%1").arg(n), 10, std::nullopt, c.followTitle, c.followSource);
        const SessionMergeResult result = SessionMerger::mergeNow(base, follow);
        ASSERT_FALSE(result.error);
        const auto merged = LectureSession::load(*result.sessionJSONPath);
        EXPECT_EQ(merged->title, c.expected) << n;
        EXPECT_FALSE(merged->audioFile) << n;
    }
}

TEST_F(SessionMergerTest, AudioOfOneSideOnly)
{
    // The follower alone: silence for the base's stretch, then its tone.
    const SessionMergeResult followerOnly
        = SessionMerger::mergeNow(session("b1", 6), session("f1", 3, 3.0), fixedClock());
    ASSERT_FALSE(followerOnly.error);
    const QString joined = path(*LectureSession::load(*followerOnly.sessionJSONPath)->audioFile);
    EXPECT_NEAR(duration(joined).value_or(0), 9, 0.1);
    EXPECT_LT(SessionAudioFixtures::maxVolume(joined, 0.2, 5.5).value_or(0), -80);
    EXPECT_GT(SessionAudioFixtures::maxVolume(joined, 6.3, 2).value_or(-200), -30);

    // The base alone: its file, byte for byte (a base audio file that is missing counts as none).
    const QString base = session("b2", 4, 7.0);
    const SessionMergeResult baseOnly = SessionMerger::mergeNow(base, session("f2", 3), fixedClock());
    ASSERT_FALSE(baseOnly.error);
    EXPECT_EQ(QFileInfo(*baseOnly.sessionJSONPath).fileName(), "session-2025-01-09T14-37-59Z-merged-2.json");
    EXPECT_EQ(QuorlinTest::fileContents(path(*LectureSession::load(*baseOnly.sessionJSONPath)->audioFile)), QuorlinTest::fileContents(path("b2.m4a")));

    QFile::remove(path("b2.m4a"));
    const SessionMergeResult neither = SessionMerger::mergeNow(base, session("f3", 3), fixedClock());
    ASSERT_FALSE(neither.error);
    EXPECT_FALSE(LectureSession::load(*neither.sessionJSONPath)->audioFile);
    EXPECT_FALSE(QFileInfo::exists(path("session-2025-01-09T14-37-59Z-merged-3.m4a")));
}

TEST_F(SessionMergerTest, BaseAudioLongerThanItsEventsIsCutWhereTheFollowerBegins)
{
    const SessionMergeResult result = SessionMerger::mergeNow(session("base", 120, 200.0), session("follow", 5, 5.0));
    ASSERT_FALSE(result.error);
    EXPECT_NEAR(duration(path(*LectureSession::load(*result.sessionJSONPath)->audioFile)).value_or(0), 125, 0.1);
}

TEST_F(SessionMergerTest, MergeAllLeavesOneNewSessionAndKeepsItWithinOneSecond)
{
    const QStringList sources { session("a", 10, 10.0, "A"), session("b", 20, std::nullopt, "B"),
        session("c", 5, 5.0, "C") };
    const QStringList before = jsonFiles();
    const SessionMergeResult result = SessionMerger::mergeAllNow(sources, fixedClock());
    ASSERT_FALSE(result.error);
    EXPECT_EQ(jsonFiles().size(), before.size() + 1);
    const auto merged = LectureSession::load(*result.sessionJSONPath);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->title, "A + B + C");
    EXPECT_EQ(merged->events.last().elapsedSeconds, 35);
    EXPECT_NEAR(duration(path(*merged->audioFile)).value_or(0), 35, 0.1);
    EXPECT_LT(SessionAudioFixtures::maxVolume(path(*merged->audioFile), 10.3, 19.4).value_or(0), -80);

    // The same chain again in the same second: a new result, the first one kept.
    const SessionMergeResult again = SessionMerger::mergeAllNow(sources, fixedClock());
    ASSERT_FALSE(again.error);
    EXPECT_NE(again.sessionJSONPath, result.sessionJSONPath);
    EXPECT_TRUE(LectureSession::load(*result.sessionJSONPath));
    EXPECT_TRUE(LectureSession::load(*again.sessionJSONPath));
}

TEST_F(SessionMergerTest, Failures)
{
    const QString good = session("good", 5);
    ASSERT_TRUE(QFile(path("bad.json")).open(QIODevice::WriteOnly));
    const struct {
        QStringList sources;
        QString description;
    } cases[] = {
        { {}, "Source session not found" },
        { { good }, "Source session not found" },
        { { good, path("bad.json") }, "The session file “bad.json” could not be read: it is not a session file" },
        { { path("missing.json"), good },
            "The session file “missing.json” could not be read: the file cannot be opened" },
    };
    for (const auto& c : cases) {
        const SessionMergeResult result = SessionMerger::mergeAllNow(c.sources);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->localizedDescription().toStdString(), c.description.toStdString());
    }
}

TEST_F(SessionMergerTest, AudioOnlyFromLocalMovieAudioFiles)
{
    // Matroska audio under an .m4a name: not a container session audio comes in.
    const QString follow = session("follow", 2);
    auto followSession = LectureSession::load(follow);
    followSession->audioFile = "follow.m4a";
    ASSERT_TRUE(followSession->write(follow));
    ASSERT_TRUE(run("ffmpeg",
        { "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac", "-f", "matroska", path("follow.m4a") }));
    const SessionMergeResult result = SessionMerger::mergeNow(session("base", 2), follow);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->localizedDescription().toStdString(),
        "Audio merge failed: the sound file “follow.m4a” could not be read because the file is damaged or not in the "
        "expected format.");
    EXPECT_TRUE(QDir(dir_.path()).entryList({ "*merged*", ".quorlin-*" }, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(SessionMergerTest, ResultArrivesOnTheCallersThread)
{
    const QString base = session("base", 5);
    const QString follow = session("follow", 5);
    QObject receiver;
    std::optional<SessionMergeResult> received;
    QThread* thread = nullptr;
    QFutureWatcher<void> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcher<void>::finished);
    watcher.setFuture(SessionMerger::merge(base, follow).then(&receiver, [&](const SessionMergeResult& result) {
        received = result;
        thread = QThread::currentThread();
    }));
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(received);
    EXPECT_FALSE(received->error);
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

} // namespace

TEST_F(SessionMergerTest, SessionsOnDifferentDecksMergeWithEachLectureOnItsOwnDeck)
{
    const struct {
        std::optional<QString> baseDeck, followDeck;
        qsizetype deckParts;
    } cases[] = {
        { "/decks/a.pdf", "/decks/b.pptx", 1 },
        { "/decks/a.pdf", std::nullopt, 1 },
        { std::nullopt, "/decks/b.pptx", 1 },
        { "/decks/a.pdf", "/decks/./a.pdf", 0 },
        { std::nullopt, std::nullopt, 0 },
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        const QString base = session(QStringLiteral("b%1").arg(n), 4, 4.0);
        const QString follow = session(QStringLiteral("f%1").arg(n), 3);
        for (const auto& [file, deck] : { std::pair { base, c.baseDeck }, std::pair { follow, c.followDeck } }) {
            LectureSession s = *LectureSession::load(file);
            s.sourceURL = deck;
            ASSERT_TRUE(s.write(file));
        }
        const SessionMergeResult result = SessionMerger::mergeNow(base, follow);
        ASSERT_FALSE(result.error) << n;
        const LectureSession merged = *LectureSession::load(*result.sessionJSONPath);
        EXPECT_EQ(merged.sourceURL, c.baseDeck) << n << ": the first deck stays the session's own";
        ASSERT_EQ(merged.deckParts.size(), c.deckParts) << n;
        if (c.deckParts) {
            EXPECT_EQ(merged.deckParts.first().sourceURL, c.followDeck) << n;
            EXPECT_EQ(merged.deckParts.first().fromSeconds, 4) << n << ": where the follower begins";
        }
    }
}

TEST_F(SessionMergerTest, TheInkOfOneLectureNeverShowsUnderTheNext)
{
    SerializedDrawnItem ink;
    ink.shape.kind = SerializedShape::Kind::line;
    ink.shape.from = { 0.1, 0.1 };
    ink.shape.to = { 0.9, 0.9 };
    ink.color = SerializedColor(1, 0, 0, 1);
    ink.lineWidth = 0.01;
    const QString base = session("inked", 10);
    LectureSession inked = *LectureSession::load(base);
    inked.events = { { 0, SessionEvent::slideChanged(0) }, { 1, SessionEvent::drawingAdded(0, ink) },
        { 2, SessionEvent::drawingAdded(3, ink) }, { 3, SessionEvent::pageCleared(3) },
        { 10, SessionEvent::slideChanged(0) } };
    ASSERT_TRUE(inked.write(base));
    const QString follow = session("later", 6);
    LectureSession later = *LectureSession::load(follow);
    later.events = { { 0, SessionEvent::slideChanged(0) }, { 4, SessionEvent::drawingAdded(0, ink) },
        { 6, SessionEvent::slideChanged(0) } };
    ASSERT_TRUE(later.write(follow));

    const SessionMergeResult result = SessionMerger::mergeNow(base, follow);
    ASSERT_FALSE(result.error);
    const LectureSession merged = *LectureSession::load(*result.sessionJSONPath);
    const struct {
        double at;
        qsizetype inkOnFirstPage;
    } moments[] = { { 5, 1 }, { 9.9, 1 }, { 10.5, 0 }, { 13.9, 0 }, { 14.5, 1 }, { 16, 1 } };
    for (const auto& m : moments)
        EXPECT_EQ(SessionReplayComposer::compose(merged.events, m.at).drawings.value(0).size(), m.inkOnFirstPage)
            << "at " << m.at;
}

// A session recovered after a crash runs on past its last event to where its audio ends: a merge
// keeps all of that audio, the next session follows after it, and the merged session is as long
// as its parts together, wherever the recovered one stands in the chain.
TEST_F(SessionMergerTest, ARecoveredSessionKeepsItsWholeLengthAndAudioInAMerge)
{
    struct Part {
        double lastEvent;
        std::optional<double> recordedUntil; // a recovered session's stored end
        double audioSeconds;
    };
    struct Case {
        const char* name;
        QList<Part> parts;
        double length;
        QList<double> starts; // where each later part's events begin on the merged time line
    };
    const Case cases[] = {
        { "recovered base", { { 2, 5, 5 }, { 1.5, std::nullopt, 1.5 } }, 6.5, { 5 } },
        { "recovered follower", { { 3, std::nullopt, 3 }, { 1, 2.5, 2.5 } }, 5.5, { 3 } },
        { "recovered in the middle of three", { { 3, std::nullopt, 3 }, { 1, 2.5, 2.5 }, { 1.5, std::nullopt, 1.5 } },
            7, { 3, 5.5 } },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList paths;
        for (const Part& part : c.parts) {
            const QString stem = QStringLiteral("s%1").arg(++n);
            LectureSession s;
            s.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC).addSecs(n * 3600);
            s.events = { { 0, SessionEvent::slideChanged(1) }, { part.lastEvent, SessionEvent::slideChanged(2) } };
            if (part.recordedUntil)
                s.setDuration(*part.recordedUntil);
            s.audioFile = stem + ".m4a";
            ASSERT_TRUE(makeTone(path(stem + ".m4a"), part.audioSeconds, 44100, 1));
            ASSERT_TRUE(s.write(path(stem + ".json")));
            paths.append(path(stem + ".json"));
        }
        const SessionMergeResult result = SessionMerger::mergeAllNow(paths);
        ASSERT_FALSE(result.error) << result.error->localizedDescription().toStdString();
        const std::optional<LectureSession> merged = LectureSession::load(*result.sessionJSONPath);
        ASSERT_TRUE(merged);
        EXPECT_NEAR(merged->duration(), c.length, 1e-9);
        QList<double> starts;
        for (const SessionTimedEvent& event : merged->events) {
            if (event.event == SessionEvent::slideChanged(1) && event.elapsedSeconds > 0)
                starts.append(event.elapsedSeconds);
        }
        EXPECT_EQ(starts, c.starts);
        ASSERT_TRUE(merged->audioFile);
        EXPECT_NEAR(duration(path(*merged->audioFile)).value_or(0), c.length, 0.1) << "all of the audio is kept";
        for (const QString& made : jsonFiles())
            QFile::remove(path(made));
    }
}

TEST_F(SessionMergerTest, TimesNoSessionCanHoldAreRefusedInWordsBeforeAnythingIsWritten)
{
    const QString good = session("good", 5, 2.0);
    const auto write = [this](const QString& name, const QByteArray& rest) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"startedAt":"2024-03-05T09:00:00Z","events":[{"elapsedSeconds":1,"event":{"timerReset":{}}}])"
            + rest + "}");
        return path(name);
    };
    LectureSession half;
    half.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC);
    half.events = { { 13 * 3600.0, SessionEvent::slideChanged(1) } };
    ASSERT_TRUE(half.write(path("half-a-day.json")));
    const struct {
        QStringList sources;
        const char* description;
    } cases[] = {
        { { good, write("endless.json", R"(,"duration":1e12)") },
            "The session file “endless.json” could not be read: the time “duration” is outside 0 to 24 hours" },
        { { write("words.json", R"(,"duration":"abc")"), good },
            "The session file “words.json” could not be read: the value “duration” has the wrong type" },
        { { good, write("offset.json", R"(,"audioStartOffset":-1e9)") },
            "The session file “offset.json” could not be read: the time “audioStartOffset” is outside 0 to 24 hours" },
        { { path("half-a-day.json"), path("half-a-day.json") },
            "These sessions cannot be merged: together they would run longer than 24 hours." },
    };
    const QStringList before = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const SessionMergeResult result = SessionMerger::mergeAllNow(c.sources);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->localizedDescription(), QString::fromUtf8(c.description));
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    }
}

TEST_F(SessionMergerTest, ACancelledMergeStopsSoonAndLeavesNothingOfItsOwn)
{
    // Hours of silence before the follower's audio: long work, which the cancel cuts short.
    const QString base = session("base", 6 * 3600.0);
    const QString follow = session("follow", 2, 2.0);
    const QStringList before = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    SessionMerger::Options options;
    options.progress = std::make_shared<std::atomic<double>>(0.0);
    options.cancelled = std::make_shared<std::atomic<bool>>(false);
    QFuture<SessionMergeResult> merging = SessionMerger::merge(base, follow, options);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return options.progress->load() > 0 || merging.isFinished(); }));
    ASSERT_FALSE(merging.isFinished()) << "the merge ended before it could be stopped";
    EXPECT_LT(options.progress->load(), 0.5);
    options.cancelled->store(true);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return merging.isFinished(); }));
    const SessionMergeResult result = merging.result();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, SessionMergerError::Kind::cancelled);
    EXPECT_EQ(result.error->localizedDescription(), QStringLiteral("The merge was cancelled."));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before)
        << "the scratch audio goes";
}

namespace {

QStringList everyFileIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Names the session's audio file (which the test makes itself).
void giveAudio(const QString& sessionPath, const QString& audioName)
{
    LectureSession s = *LectureSession::load(sessionPath);
    s.audioFile = audioName;
    EXPECT_TRUE(s.write(sessionPath));
}

} // namespace

// A merge onto a disk that fills up: it fails with one sentence that says so, and the folder is
// as it was (no merged JSON, no joined audio, no hidden scratch), whether the audio is being
// encoded or only the base's audio copied.
TEST_F(SessionMergerTest, AMergeThatCannotWriteItsAudioFailsInWordsAndLeavesTheFolderAsItWas)
{
    QuorlinTest::ScratchFilesystem disk(4 * 1024 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.whyNotMounted().toStdString();
    const struct {
        const char* name;
        bool followerHasAudio;
    } cases[] = { { "both sessions' audio encoded into one file", true }, { "the base's audio copied", false } };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QString base = sessionIn(disk.path(), QStringLiteral("base%1").arg(n), 30, 30.0);
        const QString follow = sessionIn(disk.path(), QStringLiteral("follow%1").arg(n), 20,
            c.followerHasAudio ? std::optional(20.0) : std::nullopt);
        ASSERT_TRUE(disk.fillUntilFree(24 * 1024));
        const QStringList before = everyFileIn(disk.path());
        const SessionMergeResult result = SessionMerger::mergeNow(base, follow);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->kind, SessionMergerError::Kind::audioComposition);
        EXPECT_EQ(result.error->localizedDescription().toStdString(), "Audio merge failed: the disk is full.");
        EXPECT_EQ(everyFileIn(disk.path()), before);
        ASSERT_TRUE(disk.release());
    }
}

// A sparse 2 GB "audio" file (its header claims hours of samples, or a short recording followed by
// gigabytes of nothing) is read only for the time its session stands for on the merged time line:
// the merge ends with audio as long as the merged session, a small file, and no copy of the
// gigabytes.
TEST_F(SessionMergerTest, AnAudioFileCostsNoMoreThanTheTimeItStandsFor)
{
    constexpr qint64 twoGigabytes = qint64(2) << 30;
    struct Case {
        const char* name;
        bool baseHasIt; // else the follower
        bool wav; // else a short tone grown to 2 GB
        double expectedSeconds;
    };
    const Case cases[] = {
        { "a follower's WAV claiming hours", false, true, 10 },
        { "a base's WAV claiming hours, copied alone", true, true, 10 },
        { "a base's short recording grown to 2 GB, copied alone", true, false, 3 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QString base = session(QStringLiteral("b%1").arg(n), c.wav ? 5 : 3);
        const QString follow = session(QStringLiteral("f%1").arg(n), c.wav ? 5 : 2);
        const QString audio = path(QStringLiteral("big%1.%2").arg(n).arg(c.wav ? "wav" : "m4a"));
        if (c.wav) {
            ASSERT_TRUE(makeSparseWav(audio, twoGigabytes));
        } else {
            ASSERT_TRUE(makeTone(audio, 3.0));
            ASSERT_TRUE(QFile::resize(audio, twoGigabytes));
        }
        giveAudio(c.baseHasIt ? base : follow, QFileInfo(audio).fileName());
        const SessionMergeResult result = SessionMerger::mergeNow(base, follow);
        ASSERT_FALSE(result.error) << result.error->localizedDescription().toStdString();
        const auto merged = LectureSession::load(*result.sessionJSONPath);
        ASSERT_TRUE(merged && merged->audioFile);
        const QString joined = path(*merged->audioFile);
        EXPECT_NEAR(duration(joined).value_or(0), c.expectedSeconds, 0.2);
        EXPECT_LT(QFileInfo(joined).size(), 1024 * 1024) << "bytes written: " << QFileInfo(joined).size();
        EXPECT_EQ(QDir(dir_.path()).entryList({ ".quorlin-*" }, QDir::Files | QDir::Hidden), QStringList());
        QFile::remove(audio);
    }
}

// A cancel while a long recording is being decoded and encoded ends the merge at once: the merge
// reports `cancelled` long before the recording's end (progress stays near where the cancel came)
// and nothing of it is left, not even its hidden scratch file.
TEST_F(SessionMergerTest, ACancelInTheMiddleOfALongRecordingStopsItAtOnce)
{
    const QString base = session("short", 0.5);
    const QString follow = session("long", 6 * 3600.0);
    ASSERT_TRUE(makeSparseWav(path("long.wav"), qint64(2) << 30));
    giveAudio(follow, "long.wav");
    const QStringList before = everyFileIn(dir_.path());
    SessionMerger::Options options;
    options.progress = std::make_shared<std::atomic<double>>(0.0);
    options.cancelled = std::make_shared<std::atomic<bool>>(false);
    QFuture<SessionMergeResult> merging = SessionMerger::merge(base, follow, options);
    // Past the base's half second of silence: the recording itself is being encoded.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return options.progress->load() > 0.0005 || merging.isFinished(); }));
    ASSERT_FALSE(merging.isFinished()) << "the merge ended before it could be stopped";
    EXPECT_FALSE(QDir(dir_.path()).entryList({ ".quorlin-audio-*.m4a" }, QDir::Files | QDir::Hidden).isEmpty())
        << "the audio is written under a hidden name";
    options.cancelled->store(true);
    const double atCancel = options.progress->load();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return merging.isFinished(); }));
    const SessionMergeResult result = merging.result();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, SessionMergerError::Kind::cancelled);
    EXPECT_LT(options.progress->load(), std::min(1.0, atCancel + 0.25)) << "the recording was not encoded to its end";
    EXPECT_EQ(everyFileIn(dir_.path()), before);
}

// Every failure of a merge is one sentence in the interface language with the system's reason in
// plain words: the number of the error (an errno, a libav code) never reaches the teacher.
TEST(SessionMergerError, FailuresAreOneSentenceWithTheReasonInPlainWords)
{
    enum class Code { errnoNumber, libav };
    const struct {
        Code source;
        int code;
        SessionMergerError::Kind kind;
        std::optional<QString> file;
        AppLanguage language;
        const char* expected;
    } cases[] = {
        { Code::errnoNumber, ENOSPC, SessionMergerError::Kind::audioComposition, {}, AppLanguage::english,
            "Audio merge failed: the disk is full." },
        { Code::libav, -ENOSPC, SessionMergerError::Kind::audioComposition, {}, AppLanguage::korean,
            "오디오를 합치지 못했습니다: 디스크에 공간이 없습니다." },
        { Code::errnoNumber, EDQUOT, SessionMergerError::Kind::audioComposition, {}, AppLanguage::khmer,
            "មិនអាចបញ្ចូលសំឡេងបានទេ៖ ថាសពេញហើយ។" },
        { Code::libav, -1094995529 /* AVERROR_INVALIDDATA */, SessionMergerError::Kind::audioComposition,
            QStringLiteral("follow.m4a"), AppLanguage::english,
            "Audio merge failed: the sound file “follow.m4a” could not be read because the file is damaged or not in "
            "the expected format." },
        { Code::libav, -1094995529, SessionMergerError::Kind::audioComposition, QStringLiteral("follow.m4a"),
            AppLanguage::korean,
            "소리 파일 “follow.m4a”을(를) 읽지 못해 오디오를 합치지 못했습니다: "
            "파일이 손상되었거나 형식이 맞지 않습니다." },
        { Code::libav, -1094995529, SessionMergerError::Kind::audioComposition, QStringLiteral("follow.m4a"),
            AppLanguage::khmer,
            "មិនអាចបញ្ចូលសំឡេងបានទេ ព្រោះមិនអាចអានឯកសារសំឡេង “follow.m4a” បាន៖ ឯកសារខូច ឬមិនមែនជាទម្រង់ដែលរំពឹងទុក។" },
        { Code::errnoNumber, EACCES, SessionMergerError::Kind::audioComposition, QStringLiteral("b.wav"),
            AppLanguage::english,
            "Audio merge failed: the sound file “b.wav” could not be read because you do not have permission." },
        { Code::libav, -EIO, SessionMergerError::Kind::audioComposition, {}, AppLanguage::english,
            "Audio merge failed: the disk could not be read or written." },
        { Code::errnoNumber, EROFS, SessionMergerError::Kind::fileSystem, {}, AppLanguage::english,
            "The merged session could not be saved: the disk is read-only." },
        { Code::errnoNumber, ENOSPC, SessionMergerError::Kind::fileSystem, {}, AppLanguage::korean,
            "병합한 세션을 저장하지 못했습니다: 디스크에 공간이 없습니다." },
        { Code::errnoNumber, ENOSPC, SessionMergerError::Kind::fileSystem, {}, AppLanguage::khmer,
            "មិនអាចរក្សាទុកវគ្គដែលបានបញ្ចូលគ្នាបានទេ៖ ថាសពេញហើយ។" },
    };
    for (const auto& c : cases) {
        const InterfaceLanguageScope language(c.language);
        SessionMergerError error { c.kind,
            c.source == Code::errnoNumber ? PlainReasons::ofErrno(c.code) : PlainReasons::ofLibav(c.code), std::nullopt,
            c.file };
        EXPECT_EQ(error.localizedDescription().toStdString(), c.expected) << c.code;
    }
}
