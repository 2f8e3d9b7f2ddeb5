#include "Sessions/SessionRecorderFixture.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Replay/SessionReplayComposer.h>
#include <QuorlinLectureKit/Sessions/SessionAudioRecorder.h>
#include <QuorlinPlatform/Audio/FakeAudioCaptureSource.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <DecodedSound.h>
#include <PrivateSoundServer.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace {

DrawnItem stroke(double x, QColor color = Qt::red)
{
    return DrawnItem(QUuid::createUuid(), DrawShape::brush({ { x, 0.1 }, { x + 0.05, 0.2 }, { x + 0.1, 0.15 } }), color,
        std::nullopt, 3.0, false, DrawFillStyle::solid, DrawLineStyle::solid, true, 1.0, 0.0, std::nullopt);
}

QList<SerializedDrawnItem> stored(const QList<DrawnItem>& items)
{
    QList<SerializedDrawnItem> out;
    for (const DrawnItem& item : items)
        out.append(*SerializedDrawnItem::fromItem(item));
    return out;
}

// A microphone the test feeds by hand. Its samples are stamped on a clock of its own, which the
// recorder reads too: the stop then falls where the last sound ended, whatever the machine's clock.
struct ScriptedMicrophone {
    FakeAudioCaptureSource* source = nullptr;
    double now = 0.0;
    SessionAudioRecorder::Environment environment()
    {
        return { [this] {
                    auto made = std::make_unique<FakeAudioCaptureSource>();
                    source = made.get();
                    return made;
                },
            {}, [this] { return now; } };
    }
    // Half a second of a quiet tone, stamped at `seconds`.
    void speak(double seconds)
    {
        std::vector<float> samples(24000 * 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.2f * float(std::sin(double(i / 2) * 0.05));
        now = std::max(now, seconds + 0.5);
        source->deliver(samples.data(), 24000, seconds);
    }
};

class SessionRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.folder = dir.filePath("Quorlin Sessions");
        recorder.setClock(clock.function());
        recorder.setRecordAudio(false);
    }

    // The canvas commits an item: the page's list grows by one.
    void commit(int page, const DrawnItem& item)
    {
        BlackboardPageState state = settings.store->snapshot(page);
        state.items.append(item);
        settings.store->replacePage(page, state);
    }

    void setItems(int page, const QList<DrawnItem>& items)
    {
        BlackboardPageState state = settings.store->snapshot(page);
        state.items = items;
        settings.store->replacePage(page, state);
    }

    QList<SessionEvent> events() const
    {
        QList<SessionEvent> out;
        for (const SessionTimedEvent& timed : recorder.session()->events)
            out.append(timed.event);
        return out;
    }

    QTemporaryDir dir;
    FakeSessionSettings settings;
    ManualClock clock;
    SessionRecorder recorder { &settings };
};

TEST_F(SessionRecorderTest, StartLogsThePageAndTheInkAlreadyThere)
{
    const DrawnItem a = stroke(0.1), b = stroke(0.2), c = stroke(0.3);
    setItems(0, { a });
    setItems(2, { b, c });
    settings.pageIndex = 3;
    recorder.start();
    recorder.logTimerStarted();
    EXPECT_EQ(events(),
        (QList<SessionEvent> { SessionEvent::slideChanged(3), SessionEvent::pageReplaced(0, stored({ a })),
            SessionEvent::pageReplaced(2, stored({ b, c })), SessionEvent::timer(SessionEvent::Kind::timerStarted) }));
    EXPECT_EQ(recorder.currentEventCount(), 4);
    EXPECT_EQ(recorder.session()->startedAt, clock.now);
}

// Starting takes a moment (the journal, the pages read); the page and the ink on screen as the
// session starts are what it starts with, at 0 s, while what follows keeps its own time.
TEST_F(SessionRecorderTest, WhatIsOnScreenAtTheStartIsLoggedAtTheStart)
{
    setItems(1, { stroke(0.1) });
    settings.pageIndex = 2;
    recorder.setClock([this] {
        clock.advance(0.05); // every reading of the clock finds it a little later
        return clock.now;
    });
    recorder.start();
    recorder.logTimerStarted();
    const QList<SessionTimedEvent>& logged = recorder.session()->events;
    ASSERT_EQ(logged.size(), 3);
    EXPECT_EQ(logged[0].event, SessionEvent::slideChanged(2));
    EXPECT_EQ(logged[0].elapsedSeconds, 0.0);
    EXPECT_EQ(logged[1].event.kind, SessionEvent::Kind::pageReplaced);
    EXPECT_EQ(logged[1].elapsedSeconds, 0.0);
    EXPECT_GT(logged[2].elapsedSeconds, 0.0) << "the timer started after the start";
}

TEST_F(SessionRecorderTest, InkChangesBecomeTheSmallestEvents)
{
    settings.store->ensurePageExists(3);
    const DrawnItem a = stroke(0.1), b = stroke(0.2), c = stroke(0.3);
    setItems(3, { a, b });
    recorder.start();
    const qsizetype before = recorder.session()->events.size();

    // While drawing, only the live item changes: nothing is logged.
    settings.store->setLiveItem(c);
    settings.store->setLiveItem(stroke(0.35));
    EXPECT_EQ(recorder.session()->events.size(), before);
    settings.store->setLiveItem(std::nullopt);
    clock.advance(1.5);
    commit(3, c);
    ASSERT_EQ(recorder.session()->events.size(), before + 1);
    EXPECT_EQ(recorder.session()->events.last().event, SessionEvent::drawingAdded(3, stored({ c })[0]));
    EXPECT_DOUBLE_EQ(recorder.session()->events.last().elapsedSeconds, 1.5);

    // Undo, redo, recolour, clear, and the same list assigned again.
    setItems(3, { a, b });
    EXPECT_EQ(events().last(), SessionEvent::pageReplaced(3, stored({ a, b })));
    setItems(3, { a, b, c });
    EXPECT_EQ(events().last(), SessionEvent::drawingAdded(3, stored({ c })[0]));
    const DrawnItem blue = DrawnItem(b.id(), b.shape(), Qt::blue, std::nullopt, b.lineWidth(), false,
        DrawFillStyle::solid, DrawLineStyle::solid, true, 1.0, 0.0, std::nullopt);
    setItems(3, { a, blue, c });
    EXPECT_EQ(events().last(), SessionEvent::pageReplaced(3, stored({ a, blue, c })));
    const qsizetype count = events().size();
    setItems(3, { a, blue, c });
    EXPECT_EQ(events().size(), count);
    settings.store->clearPage(3);
    EXPECT_EQ(events().last(), SessionEvent::pageCleared(3));
    settings.store->clearPage(3);
    EXPECT_EQ(events().size(), count + 1);

    // Two items added between comparisons come out one each, in order; another page counts too.
    setItems(1, { a, b });
    EXPECT_EQ(events().mid(count + 1),
        (QList<SessionEvent> {
            SessionEvent::drawingAdded(1, stored({ a })[0]), SessionEvent::drawingAdded(1, stored({ b })[0]) }));
}

TEST_F(SessionRecorderTest, DroppedPagesAreClearedInAscendingOrder)
{
    setItems(1, { stroke(0.1) });
    setItems(2, { stroke(0.2) });
    setItems(4, { stroke(0.4) });
    settings.pageIndex = 2;
    recorder.start();
    const qsizetype before = events().size();
    settings.store->resetAllPages();
    settings.setPageIndex(0);
    EXPECT_EQ(events().mid(before),
        (QList<SessionEvent> { SessionEvent::pageCleared(1), SessionEvent::pageCleared(2), SessionEvent::pageCleared(4),
            SessionEvent::slideChanged(0) }));
}

TEST_F(SessionRecorderTest, PageChangesAndTimerFollowTheirRules)
{
    recorder.start();
    settings.setPageIndex(0); // the same page again
    settings.setPageIndex(2);
    settings.setPageIndex(5);
    settings.setPageIndex(5);
    recorder.logTimerPaused(); // not running: nothing
    recorder.logTimerStarted();
    recorder.logTimerStarted();
    recorder.logTimerReset(); // stopped by the reset
    recorder.logTimerReset(); // logged even when stopped
    recorder.logBookmark(QString(), SessionBookmarkCategory::question);
    recorder.logTimerStarted();
    clock.advance(4);
    ASSERT_TRUE(recorder.stopAndSave());
    using K = SessionEvent::Kind;
    EXPECT_EQ(events(),
        (QList<SessionEvent> { SessionEvent::slideChanged(2), SessionEvent::slideChanged(5),
            SessionEvent::timer(K::timerStarted), SessionEvent::timer(K::timerReset),
            SessionEvent::timer(K::timerReset), SessionEvent::bookmark(QString(), SessionBookmarkCategory::question),
            SessionEvent::timer(K::timerStarted), SessionEvent::timer(K::timerPaused) }));
    EXPECT_FALSE(recorder.timerRunning());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.session()->endedAt, clock.now);

    // Idle: nothing is logged, nothing is saved, nothing observed.
    const qsizetype count = events().size();
    recorder.logBookmark(QStringLiteral("late"), SessionBookmarkCategory::note);
    recorder.logTimerReset();
    settings.setPageIndex(1);
    setItems(0, { stroke(0.5) });
    EXPECT_EQ(events().size(), count);
    EXPECT_FALSE(recorder.stopAndSave());
}

TEST_F(SessionRecorderTest, SecondStartKeepsTheRunningSession)
{
    recorder.start();
    recorder.logBookmark(QStringLiteral("a"), SessionBookmarkCategory::chapter);
    clock.advance(2);
    recorder.start();
    EXPECT_EQ(recorder.session()->events.size(), 1);
    EXPECT_EQ(recorder.session()->startedAt, clock.now.addSecs(-2));
}

// A scripted lecture, replayed at its end, gives back exactly the ink the store holds.
TEST_F(SessionRecorderTest, ReplayAtTheEndEqualsTheCommittedInk)
{
    setItems(0, { stroke(0.05) });
    recorder.start();
    for (int round = 0; round < 6; ++round) {
        clock.advance(0.5);
        settings.setPageIndex(round % 3);
        settings.store->ensurePageExists(round % 3);
        commit(round % 3, stroke(0.1 * round));
        if (round == 2)
            setItems(1, { stroke(0.9, Qt::green) }); // erased and redrawn
        if (round == 3)
            settings.store->clearPage(0);
        if (round == 4)
            settings.store->removePage(2);
        if (round == 5) {
            BlackboardPageState state = settings.store->snapshot(2);
            state.redoStack.append(state.items.takeLast()); // undo of what was just drawn
            settings.store->replacePage(2, state);
        }
    }
    const SessionReplayDrawingSnapshot snapshot
        = SessionReplayComposer::composeDrawings(recorder.session()->events, 1e9);
    for (int page = 0; page < std::max<int>(settings.store->pageCount(), int(snapshot.drawings.size())); ++page) {
        EXPECT_EQ(stored(snapshot.drawings.value(page)), stored(settings.store->snapshot(page).items)) << page;
    }
    EXPECT_EQ(snapshot.slideIndex, 2);
}

TEST_F(SessionRecorderTest, SavesTheNamedFilesAndAFittedThumbnail)
{
    // A 4:3 deck, red pages.
    const QString deck = dir.filePath("deck.pdf");
    ASSERT_TRUE(DeckFixtures::writeFile(deck, DeckFixtures::pdf({ { QSizeF(800, 600), 0, Qt::red, {} } })));
    QSignalSpy finished(settings.loader.get(), &SlideDeckLoader::loadFinished);
    settings.loader->load(QUrl::fromLocalFile(deck));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished.count() > 0; }, 60000));
    ASSERT_EQ(settings.loader->pageCount(), 1);

    // A recording whose audio arrived in the temporary folder.
    ScriptedMicrophone microphone;
    SessionRecorder withAudio(&settings, microphone.environment());
    withAudio.setClock(clock.function());
    withAudio.start();
    ASSERT_TRUE(withAudio.isRecording());
    microphone.speak(100.0);
    microphone.speak(100.5);
    clock.advance(3);
    const std::optional<QString> json = withAudio.stopAndSave();
    ASSERT_TRUE(json);
    const QString stem = "session-2025-03-14T09-26-53Z";
    EXPECT_EQ(*json, QDir(settings.folder).filePath(stem + ".json"));
    const std::optional<LectureSession> saved = LectureSession::load(*json);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->thumbnailFile, stem + ".png");
    EXPECT_EQ(saved->sourceURL, deck);
    EXPECT_EQ(saved->sourceName, "deck.pdf");
    EXPECT_EQ(saved->audioFile, stem + ".m4a");
    EXPECT_GT(QFileInfo(QDir(settings.folder).filePath(stem + ".m4a")).size(), 0);
    EXPECT_EQ(QFileInfo(QDir(settings.folder).filePath(stem + ".m4a")).permissions(), QFileInfo(*json).permissions());
    EXPECT_TRUE(saved->audioStartOffset);
    EXPECT_TRUE(
        QDir(SessionRecorder::temporaryAudioFolder()).entryList({ QStringLiteral("*.m4a") }, QDir::Files).isEmpty());

    const QImage thumbnail(QDir(settings.folder).filePath(stem + ".png"));
    ASSERT_EQ(thumbnail.size(), QSize(240, 135));
    // 4:3 in 240 x 135 is 180 wide: black bars of 30 pixels either side, red in the middle.
    EXPECT_EQ(QColor(thumbnail.pixel(5, 67)), QColor(Qt::black));
    EXPECT_EQ(QColor(thumbnail.pixel(234, 67)), QColor(Qt::black));
    const QColor middle = thumbnail.pixel(120, 67);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);

    // A second session in the same second takes the next free stem for all three files; a
    // microphone that said nothing leaves no audio file.
    clock.advance(-3);
    withAudio.start();
    const std::optional<QString> second = withAudio.stopAndSave();
    ASSERT_TRUE(second);
    EXPECT_EQ(QFileInfo(*second).fileName(), stem + "-2.json");
    EXPECT_EQ(LectureSession::load(*second)->thumbnailFile, stem + "-2.png");
    EXPECT_FALSE(LectureSession::load(*second)->audioFile);
    EXPECT_FALSE(QFile::exists(QDir(settings.folder).filePath(stem + "-2.m4a")));
    EXPECT_TRUE(LectureSession::load(*json)); // the first is untouched
}

TEST_F(SessionRecorderTest, WithoutADeckThereIsNoThumbnail)
{
    recorder.start();
    const std::optional<QString> json = recorder.stopAndSave();
    ASSERT_TRUE(json);
    const std::optional<LectureSession> saved = LectureSession::load(*json);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->thumbnailFile);
    EXPECT_FALSE(saved->audioFile);
    EXPECT_FALSE(saved->audioStartOffset);
    EXPECT_EQ(QDir(settings.folder).entryList(QDir::Files), QStringList { QFileInfo(*json).fileName() });
}

TEST_F(SessionRecorderTest, AudioCrossesFileSystemsIntoTheSessionFolder)
{
    // The audio waits in the cache; a session folder in memory is another file system, where a
    // rename cannot reach.
    struct stat cache {
    }, memory {};
    QDir().mkpath(SessionRecorder::temporaryAudioFolder());
    if (::stat(QFile::encodeName(SessionRecorder::temporaryAudioFolder()).constData(), &cache) != 0
        || ::stat("/dev/shm", &memory) != 0 || cache.st_dev == memory.st_dev)
        GTEST_SKIP() << "no second file system";
    QTemporaryDir shm(QStringLiteral("/dev/shm/quorlin-sessions-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    settings.folder = shm.path();
    ScriptedMicrophone microphone;
    SessionRecorder withAudio(&settings, microphone.environment());
    withAudio.setClock(clock.function());
    withAudio.start();
    microphone.speak(1.0);
    const std::optional<QString> json = withAudio.stopAndSave();
    ASSERT_TRUE(json);
    const std::optional<LectureSession> saved = LectureSession::load(*json);
    ASSERT_TRUE(saved && saved->audioFile);
    EXPECT_GT(QFileInfo(*saved->audioPath(*json, true)).size(), 0);
    EXPECT_TRUE(
        QDir(SessionRecorder::temporaryAudioFolder()).entryList({ QStringLiteral("*.m4a") }, QDir::Files).isEmpty());
}

// A sound source that hands its sound over in blocks of 2 s (as generated, network and some
// virtual sources do) is saved whole: the tone throughout, from the start to the stop.
TEST_F(SessionRecorderTest, ASourceThatDeliversInBlocksIsSavedWhole)
{
    PrivateSoundServer server;
    if (!server.start(0))
        GTEST_SKIP() << "no PulseAudio to run privately";
    ASSERT_TRUE(server.pactl({ "load-module", "module-sine-source", "source_name=blocks", "frequency=440" }));
    ASSERT_TRUE(server.pactl({ "set-default-source", "blocks" }));
    const SoundServerAddress address(server.address());
    // The recorder's clock, read by the test too: its last reading is the moment of the stop (no
    // sound is taken after it). The file lasts from the opening of the stream, during start(),
    // to that moment: on a busy machine start() alone takes some tenths of a second.
    std::mutex readings;
    double lastReading = 0.0;
    const auto steadyNow = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    SessionAudioRecorder::Environment audio;
    audio.clock = [&] {
        const double now = steadyNow();
        const std::lock_guard lock(readings);
        lastReading = std::max(lastReading, now);
        return now;
    };
    SessionRecorder withAudio(&settings, audio);
    withAudio.setClock(clock.function());
    const double beforeStart = steadyNow();
    withAudio.start();
    const double afterStart = steadyNow();
    // The sound comes on the sound server's thread; the test only waits for time to pass.
    QuorlinTest::waitUntil([&] { return steadyNow() - afterStart >= 5.0; });
    const std::optional<QString> json = withAudio.stopAndSave();
    const double stopped = [&] {
        const std::lock_guard lock(readings);
        return lastReading;
    }();
    ASSERT_TRUE(json);
    const std::optional<LectureSession> saved = LectureSession::load(*json);
    ASSERT_TRUE(saved && saved->audioFile);
    const std::optional<std::vector<float>> decoded
        = DecodedSound::decodeMono(*saved->audioPath(*json, true), SessionAudioRecorder::sampleRate);
    ASSERT_TRUE(decoded);
    const double length = double(decoded->size()) / SessionAudioRecorder::sampleRate;
    // Nothing lost at either end (a block held back, one dropped), nothing from after the stop (a
    // block handed over ahead of its time).
    EXPECT_GE(length, stopped - afterStart - 0.3);
    EXPECT_LE(length, stopped - beforeStart + 0.3);
    for (const DecodedSound::Silence& silence : DecodedSound::silences(*decoded, SessionAudioRecorder::sampleRate))
        ADD_FAILURE() << "silent from " << silence.start << " s for " << silence.length << " s of " << length << " s";
}

TEST_F(SessionRecorderTest, AFailedSaveKeepsTheRecordingAndSaysWhere)
{
    // The session folder's place is taken by a file: nothing can be written there (as root too).
    QFile blocker(settings.folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedMicrophone microphone;
    SessionRecorder withAudio(&settings, microphone.environment());
    withAudio.start();
    microphone.speak(1.0);
    const QStringList temporary
        = QDir(SessionRecorder::temporaryAudioFolder()).entryList({ QStringLiteral("*.m4a") }, QDir::Files);
    ASSERT_EQ(temporary.size(), 1);
    const QString audio = QDir(SessionRecorder::temporaryAudioFolder()).filePath(temporary[0]);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(audio).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(SessionRecorder::temporaryAudioFolder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    QStringList lines;
    const QuorlinLogSink previous = setQuorlinLogSink([&lines](const QString& line) { lines.append(line); });
    EXPECT_FALSE(withAudio.stopAndSave());
    setQuorlinLogSink(previous);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Quorlin: session save failed — ")) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[0].contains(audio)) << qPrintable(lines[0]);
    EXPECT_EQ(QFileInfo(settings.folder).size(), 0);
    EXPECT_GT(QFileInfo(audio).size(), 0);
    // Its journal stays beside it too, for the next launch to recover.
    EXPECT_TRUE(QFileInfo::exists(audio.chopped(4) + SessionJournal::fileSuffix()));
    QDir(SessionRecorder::temporaryAudioFolder()).removeRecursively();
}

// A session runs 24 hours at most, or a later load refuses it as damaged: a lecture that gets
// there goes on in a new session, with a word for the teacher, and every file saved reads back.
TEST_F(SessionRecorderTest, ALectureReachingTheLongestLengthGoesOnInANewSessionThatEveryReaderTakes)
{
    const DrawnItem a = stroke(0.1), b = stroke(0.2), c = stroke(0.3);
    setItems(0, { a });
    settings.pageIndex = 2;
    QSignalSpy reached(&recorder, &SessionRecorder::longestSessionReached);
    const QDateTime firstStart = clock.now;
    recorder.start();
    recorder.logTimerStarted();
    clock.advance(10);
    commit(0, b);
    clock.advance(LectureSession::longestSeconds - 11);
    recorder.logBookmark(QStringLiteral("last word"), SessionBookmarkCategory::conclusion);
    EXPECT_EQ(reached.count(), 0);

    // Five seconds past the day a stroke is drawn: the day's session is saved first, and the new
    // one starts with the page as it is now (the stroke within it), not with a second copy.
    clock.advance(6);
    commit(0, c);
    ASSERT_EQ(reached.count(), 1);
    const std::optional<QString> first = reached.at(0).at(0).value<std::optional<QString>>();
    ASSERT_TRUE(first);
    ASSERT_TRUE(recorder.isRecording());
    EXPECT_TRUE(recorder.timerRunning()) << "a running lecture timer runs on";
    EXPECT_EQ(events(),
        (QList<SessionEvent> { SessionEvent::slideChanged(2), SessionEvent::pageReplaced(0, stored({ a, b, c })),
            SessionEvent::timer(SessionEvent::Kind::timerStarted) }));

    const std::optional<LectureSession> day = LectureSession::load(*first);
    ASSERT_TRUE(day) << "the reader takes the day's session";
    EXPECT_EQ(day->startedAt, firstStart);
    EXPECT_LE(day->duration(), LectureSession::longestSeconds);
    EXPECT_EQ(day->events.last().event, SessionEvent::timer(SessionEvent::Kind::timerPaused));
    EXPECT_EQ(day->events.at(day->events.size() - 2).event.title, "last word");
    EXPECT_EQ(*day->endedAt, firstStart.addSecs(qint64(LectureSession::longestSeconds)));

    // Another day with nothing drawn: the recorder's own check (its timer) moves on as well.
    clock.advance(LectureSession::longestSeconds - 1);
    recorder.checkLongestSession();
    EXPECT_EQ(reached.count(), 1) << "not before the day is over";
    clock.advance(2);
    recorder.checkLongestSession();
    ASSERT_EQ(reached.count(), 2);
    clock.advance(30);
    const std::optional<QString> last = recorder.stopAndSave();
    ASSERT_TRUE(last);

    const QList<SessionLibrary::Entry> listed = SessionLibrary::scan(QUrl::fromLocalFile(settings.folder));
    ASSERT_EQ(listed.size(), 3);
    for (const SessionLibrary::Entry& entry : listed) {
        EXPECT_FALSE(entry.damage) << qPrintable(entry.name);
        EXPECT_TRUE(LectureSession::load(entry.url.toLocalFile())) << qPrintable(entry.name);
    }
    EXPECT_EQ(SessionRecorder::longestSessionMessage(true),
        "The lecture session reached 24 hours and was saved; recording goes on in a new session.");
}

TEST_F(SessionRecorderTest, AStopLongAfterTheLongestLengthEndsTheSessionThere)
{
    QSignalSpy reached(&recorder, &SessionRecorder::longestSessionReached);
    const QDateTime start = clock.now;
    recorder.start();
    recorder.logTimerStarted();
    clock.advance(LectureSession::longestSeconds + 3600); // the machine slept through the night
    const std::optional<QString> saved = recorder.stopAndSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(reached.count(), 0);
    EXPECT_FALSE(recorder.isRecording());
    const std::optional<LectureSession> session = LectureSession::load(*saved);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->events.last(),
        (SessionTimedEvent { LectureSession::longestSeconds, SessionEvent::timer(SessionEvent::Kind::timerPaused) }));
    EXPECT_EQ(*session->endedAt, start.addSecs(qint64(LectureSession::longestSeconds)));
}

} // namespace
