#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Replay/ReplayPageActivityRow.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QuorlinPlatform/Media/FakeMediaPlaybackEngine.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A replay model on the fake player, with a folder for its sessions.
struct Replay {
    QTemporaryDir dir;
    QPointer<FakeMediaPlaybackEngine> player;
    SessionReplayModel model { nullptr, [this] {
                                  auto engine = std::make_unique<FakeMediaPlaybackEngine>();
                                  engine->scriptedDuration = 600;
                                  player = engine.get();
                                  return engine;
                              } };

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QUrl write(const QString& name, const LectureSession& session)
    {
        EXPECT_TRUE(session.write(path(name)));
        return QUrl::fromLocalFile(path(name));
    }

    void touch(const QString& name, const QByteArray& bytes = "x")
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static LectureSession session(QList<SessionTimedEvent> events)
    {
        LectureSession session;
        session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
        session.events = std::move(events);
        return session;
    }

    static LectureSession lasting(double seconds)
    {
        return session({ { 0.0, SessionEvent::slideChanged(0) }, { seconds, SessionEvent::slideChanged(1) } });
    }
};

TEST(SessionReplayModel, DurationIsTheLastListedEventAndAnEmptyModelAnswersEmptyForms)
{
    Replay replay;
    EXPECT_DOUBLE_EQ(replay.model.duration(), 0);
    EXPECT_DOUBLE_EQ(replay.model.timelineControlsState().timelineDuration, 0.001);
    EXPECT_TRUE(replay.model.pageActivityBars().isEmpty());
    EXPECT_FALSE(replay.model.currentSplitRequest());
    EXPECT_EQ(replay.model.annotationExportStem(), "quorlin-annotation");

    replay.model.load(replay.write("s.json",
        Replay::session({ { 0.0, SessionEvent::slideChanged(0) }, { 9.0, SessionEvent::slideChanged(1) },
            { 4.0, SessionEvent::bookmark("late-listed", std::nullopt) } })));
    EXPECT_DOUBLE_EQ(replay.model.duration(), 4.0);
    EXPECT_EQ(replay.model.toolbarState().sessionSummary->eventCount, 3);
    EXPECT_EQ(replay.model.annotationExportStem(), "s");
    EXPECT_TRUE(replay.model.isLoadedSession("s.json"));
}

TEST(SessionReplayModel, ClockPlaysToTheEndPausesThereAndRestartsFromZero)
{
    Replay replay;
    replay.model.load(replay.write("s.json", Replay::lasting(0.1)));
    replay.model.play();
    EXPECT_TRUE(replay.model.isPlaying());
    EXPECT_TRUE(replay.model.isClockRunning());
    replay.model.tick();
    EXPECT_NEAR(replay.model.currentTime(), 1.0 / 30, 1e-12);
    replay.model.tick();
    replay.model.tick();
    EXPECT_DOUBLE_EQ(replay.model.currentTime(), 0.1) << "the tick reaching the end stops exactly there";
    EXPECT_FALSE(replay.model.isPlaying());
    EXPECT_FALSE(replay.model.isClockRunning());

    replay.model.play();
    EXPECT_DOUBLE_EQ(replay.model.currentTime(), 0) << "play at the end starts over";
}

TEST(SessionReplayModel, ClockFollowsThePlayingAudio)
{
    Replay replay;
    LectureSession session = Replay::lasting(30);
    session.audioFile = "s.m4a";
    replay.touch("s.m4a");
    replay.model.load(replay.write("s.json", session));
    ASSERT_TRUE(replay.player);
    replay.model.seek(2);
    replay.model.play();
    replay.player->advance(1.5);
    replay.model.tick();
    EXPECT_DOUBLE_EQ(replay.model.currentTime(), 3.5);
    replay.model.pause();
    EXPECT_FALSE(replay.player->isPlaying());
}

// A microphone that started 1.25 s after the session: its voice is heard 1.25 s into the replay,
// as in the film. Before that the clock runs on its own; seeks move the voice by the offset.
TEST(SessionReplayModel, TheVoiceIsHeardAtItsStartOffsetOnTheSessionClock)
{
    Replay replay;
    LectureSession session = Replay::lasting(30);
    session.audioFile = "s.m4a";
    session.audioStartOffset = 1.25;
    replay.touch("s.m4a");
    replay.model.load(replay.write("s.json", session));
    ASSERT_TRUE(replay.player);
    EXPECT_DOUBLE_EQ(replay.model.audioStartOffset(), 1.25) << "the film's offset";

    replay.model.play();
    for (int beat = 1; beat <= 37; ++beat) {
        replay.model.tick();
        ASSERT_FALSE(replay.player->isPlaying()) << "no voice yet at " << replay.model.currentTime();
    }
    EXPECT_NEAR(replay.model.currentTime(), 37.0 / 30, 1e-9) << "the clock runs before the voice";
    replay.model.tick();
    ASSERT_TRUE(replay.player->isPlaying()) << "the beat that reaches the offset starts the voice";
    EXPECT_NEAR(replay.player->position(), 38.0 / 30 - 1.25, 1e-9) << "from where the clock is";
    replay.player->advance(2);
    replay.model.tick();
    EXPECT_NEAR(replay.model.currentTime(), 38.0 / 30 + 2, 1e-9) << "the clock follows the voice, moved by the offset";

    replay.model.seek(10);
    EXPECT_TRUE(replay.player->isPlaying());
    EXPECT_DOUBLE_EQ(replay.player->position(), 8.75);
    replay.model.seek(0.5);
    EXPECT_FALSE(replay.player->isPlaying()) << "before the voice there is none";
    EXPECT_TRUE(replay.model.isPlaying()) << "and the clock goes on";
    for (int beat = 0; beat < 30; ++beat)
        replay.model.tick();
    EXPECT_TRUE(replay.player->isPlaying());
    EXPECT_NEAR(replay.player->position(), replay.model.currentTime() - 1.25, 1e-9);

    replay.model.pause();
    EXPECT_FALSE(replay.player->isPlaying());
    replay.model.seek(6);
    EXPECT_DOUBLE_EQ(replay.player->position(), 4.75);
    EXPECT_TRUE(replay.model.isScrubBurstPending()) << "a burst of the voice at that place";
    replay.model.endScrubBurst();
    replay.model.seek(1);
    EXPECT_FALSE(replay.player->isPlaying());
    EXPECT_FALSE(replay.model.isScrubBurstPending()) << "nothing to hear before the voice";
    EXPECT_DOUBLE_EQ(replay.model.currentTime(), 1);

    // Played from past the voice's start: the voice starts at once, from the offset's place.
    replay.model.seek(3);
    replay.model.play();
    EXPECT_TRUE(replay.player->isPlaying());
    EXPECT_DOUBLE_EQ(replay.player->position(), 1.75);
}

TEST(SessionReplayModel, SeekClampsToTheSession)
{
    Replay replay;
    replay.model.load(replay.write("s.json", Replay::lasting(10)));
    const struct {
        double requested;
        double expected;
    } cases[] = {
        { -3, 0 },
        { std::nan(""), 0 },
        { 1e300, 10 },
        { std::numeric_limits<double>::infinity(), 10 },
        { 2.5, 2.5 },
    };
    for (const auto& c : cases) {
        replay.model.seek(c.requested);
        EXPECT_DOUBLE_EQ(replay.model.currentTime(), c.expected) << c.requested;
    }
}

TEST(SessionReplayModel, SplitIsAllowedFromHalfASecondOffEitherEnd)
{
    const struct {
        double duration;
        double time;
        bool allowed;
    } cases[] = {
        { 1.0, 0.5, true },
        { 0.9, 0.45, false },
        { 10, 0.4, false },
        { 10, 0.5, true },
        { 10, 9.5, true },
        { 10, 9.6, false },
    };
    for (const auto& c : cases) {
        Replay replay;
        const QUrl url = replay.write("s.json", Replay::lasting(c.duration));
        replay.model.load(url);
        replay.model.seek(c.time);
        EXPECT_EQ(replay.model.canSplitAtCurrentTime(), c.allowed) << c.duration << " at " << c.time;
        EXPECT_EQ(replay.model.currentSplitRequest().has_value(), c.allowed);
        if (c.allowed) {
            EXPECT_EQ(replay.model.currentSplitRequest()->url, url);
        }
    }
}

// A session recovered after a crash runs on past its last event to where its recording ended,
// and one started on its third page opens there: the clock, the splits, the page row and the
// picture at 00:00 all follow. A session saved normally ends at its last event as before.
TEST(SessionReplayModel, TheReplayRunsFromTheStartPageToWhereTheRecordingEnds)
{
    struct Case {
        const char* name;
        std::optional<double> storedEnd;
        double duration;
        bool splitAt20;
    };
    const Case cases[] = {
        { "recovered", 22.5, 22.5, true },
        { "saved normally", std::nullopt, 12.1, false },
    };
    for (const Case& c : cases) {
        Replay replay;
        LectureSession session = Replay::session({ { 0.053, SessionEvent::slideChanged(2) },
            { 6.0, SessionEvent::slideChanged(1) }, { 12.1, SessionEvent::bookmark("", std::nullopt) } });
        if (c.storedEnd)
            session.setDuration(*c.storedEnd);
        replay.model.load(replay.write("s.json", session));
        EXPECT_DOUBLE_EQ(replay.model.duration(), c.duration) << c.name;
        EXPECT_DOUBLE_EQ(replay.model.timelineControlsState().duration, c.duration) << c.name;
        replay.model.seek(30);
        EXPECT_DOUBLE_EQ(replay.model.currentTime(), c.duration) << c.name;
        replay.model.seek(20);
        EXPECT_EQ(replay.model.canSplitAtCurrentTime(), c.splitAt20) << c.name;

        EXPECT_EQ(replay.model.compose(0).slideIndex, 2) << c.name;
        EXPECT_EQ(replay.model.composeShownPage(0).slideIndex, 2) << c.name;
        EXPECT_EQ(replay.model.firstShownTime(2), 0.0) << c.name;
        const QList<SessionReplayPageActivityBar> bars = replay.model.pageActivityBars();
        ASSERT_EQ(bars.size(), 2) << c.name << ": only the pages shown";
        EXPECT_EQ(bars[0].pageIndex, 1);
        EXPECT_NEAR(bars[0].dwellSeconds, c.duration - 6.0, 1e-9) << c.name;
        EXPECT_EQ(bars[1].pageIndex, 2);
        EXPECT_NEAR(bars[1].dwellSeconds, 6.0, 1e-9) << c.name;
    }
}

TEST(SessionReplayModel, PageBarsShareTheDwellTimeWithAFloor)
{
    const auto bars = SessionReplayModel::pageActivityBars({ { 0, 4, 1, 30 }, { 1, 1, 0, 0.5 } });
    ASSERT_EQ(bars.size(), 2);
    EXPECT_DOUBLE_EQ(bars[0].intensity, 1.0);
    EXPECT_DOUBLE_EQ(bars[1].intensity, 0.25);
    EXPECT_DOUBLE_EQ(bars[0].widthFraction, 30 / 30.5);
    EXPECT_DOUBLE_EQ(bars[1].widthFraction, 0.02);

    const auto idle = SessionReplayModel::pageActivityBars({ { 0, 0, 0, 0 }, { 3, 1, 0, 0 } });
    EXPECT_DOUBLE_EQ(idle[0].widthFraction, 0.02);
    EXPECT_DOUBLE_EQ(idle[1].intensity, 1.0) << "a busiest page below 2 drawings scales by 1";
}

// A session that showed more pages than the row can show keeps the pages shown longest, in page
// order; the bars share the row's width and a click on one goes to its page.
TEST(ReplayPageActivityRow, ASessionOfManyPagesShowsThePagesShownLongestInPageOrder)
{
    Replay replay;
    QList<SessionTimedEvent> events;
    double time = 0;
    for (qint64 page = 0; page < 1000; ++page) {
        events.append({ time, SessionEvent::slideChanged(page) });
        time += 1 + page % 7;
    }
    events.append({ time, SessionEvent::slideChanged(0) });
    replay.model.load(replay.write("s.json", Replay::session(events)));
    ReplayPageActivityRow row(replay.model);
    row.resize(900, row.sizeHint().height());
    ASSERT_EQ(row.barCount(), ReplayPageActivityRow::maximumBars);
    qint64 previous = -1;
    for (qsizetype bar = 0; bar < row.barCount(); ++bar) {
        const qint64 page = row.barLabel(bar).toLongLong() - 1;
        EXPECT_GT(page, previous) << "in page order";
        EXPECT_GE(page % 7, 4) << "page " << page << " was shown " << 1 + page % 7 << " s, less than those left out";
        previous = page;
        const QRect rect = row.barRect(bar);
        EXPECT_GE(rect.width(), 1);
        EXPECT_TRUE(QRect(QPoint(), row.size()).contains(rect));
        if (bar > 0) {
            EXPECT_GE(rect.left(), row.barRect(bar - 1).right()) << "bars do not overlap";
        }
    }
    const QRect last = row.barRect(row.barCount() - 1);
    QTest::mouseClick(&row, Qt::LeftButton, {}, last.center());
    EXPECT_EQ(replay.model.currentDrawingSnapshot().slideIndex, row.barLabel(row.barCount() - 1).toLongLong() - 1);
}

TEST(SessionReplayModel, ScrubBurstPlaysBrieflyAndNeverStopsAPlayThatFollows)
{
    Replay replay;
    LectureSession session = Replay::lasting(30);
    session.audioFile = "s.m4a";
    replay.touch("s.m4a");
    replay.model.load(replay.write("s.json", session));
    ASSERT_TRUE(replay.player);

    replay.model.seek(5);
    EXPECT_TRUE(replay.player->isPlaying());
    EXPECT_TRUE(replay.model.isScrubBurstPending());
    replay.model.endScrubBurst();
    EXPECT_FALSE(replay.player->isPlaying());
    EXPECT_DOUBLE_EQ(replay.model.currentTime(), 5);

    replay.model.seek(6);
    replay.model.play();
    EXPECT_FALSE(replay.model.isScrubBurstPending());
    replay.model.endScrubBurst();
    EXPECT_TRUE(replay.player->isPlaying()) << "the burst's end must not silence playback";

    // Loading stops the clock: no ticks run on without audio.
    replay.model.load(replay.write("t.json", Replay::lasting(30)));
    EXPECT_FALSE(replay.model.isPlaying());
    EXPECT_FALSE(replay.model.isClockRunning());
    EXPECT_DOUBLE_EQ(replay.model.currentTime(), 0);
}

TEST(SessionReplayModel, AFailedLoadClearsEverythingOfThePreviousSession)
{
    Replay replay;
    LectureSession session = Replay::lasting(30);
    session.audioFile = "s.m4a";
    replay.touch("s.m4a");
    replay.touch("s.transcript.json",
        R"({"createdAt":"2024-03-05T09:00:00Z","locale":"en-US","segments":[{"d":1,"t":0,"text":"hi"}],"sessionName":"s"})");
    replay.model.load(replay.write("s.json", session));
    ASSERT_TRUE(replay.model.transcript());
    ASSERT_TRUE(replay.model.audioURL());
    replay.model.seek(4);

    replay.touch("broken.json", "{ not json");
    replay.model.load(QUrl::fromLocalFile(replay.path("broken.json")));
    EXPECT_FALSE(replay.model.session());
    EXPECT_FALSE(replay.model.sessionFileName());
    EXPECT_FALSE(replay.model.sessionURL());
    EXPECT_FALSE(replay.model.audioURL());
    EXPECT_FALSE(replay.model.transcript());
    EXPECT_EQ(replay.model.audioPlayer(), nullptr);
    EXPECT_DOUBLE_EQ(replay.model.currentTime(), 0);
    EXPECT_FALSE(replay.model.toolbarState().canRunTranscription);

    bool failed = false;
    replay.model.startTranscription(
        [&](auto error) { failed = error && error->kind == SessionTranscriber::TranscribeError::Kind::noAudio; });
    EXPECT_TRUE(failed) << "a transcription after a failed load has no audio to work on";
}

TEST(SessionReplayModel, SideFileNamesOnlyReachTheSessionFolder)
{
    QTemporaryDir outside;
    Replay replay;
    QDir(replay.dir.path()).mkdir("sessions");
    replay.touch("escape.m4a");
    const struct {
        const char* audioFile;
        bool accepted;
    } cases[] = {
        { "../escape.m4a", false },
        { "./s.m4a", false },
        { "..", false },
        { ".", false },
        { "s.m4a", true },
    };
    replay.touch("sessions/s.m4a");
    for (const auto& c : cases) {
        LectureSession session = Replay::lasting(5);
        session.audioFile = QString::fromUtf8(c.audioFile);
        replay.model.load(replay.write("sessions/s.json", session));
        EXPECT_EQ(replay.model.audioURL().has_value(), c.accepted) << c.audioFile;
    }

    // A link beside the JSON that leads out of the folder is not followed either.
    ASSERT_TRUE(QFile::link(replay.path("escape.m4a"), replay.path("sessions/link.m4a")));
    LectureSession linked = Replay::lasting(5);
    linked.audioFile = "link.m4a";
    replay.model.load(replay.write("sessions/s.json", linked));
    EXPECT_FALSE(replay.model.audioURL());
}

TEST(SessionReplayModel, OnlyAnAbsolutePathToAnExistingDeckFileIsOpened)
{
    Replay replay;
    replay.touch("deck.pdf");
    replay.touch("notes.txt");
    QDir(replay.dir.path()).mkdir("folder.pdf");
    const struct {
        QString path;
        bool openable;
    } cases[] = {
        { replay.path("deck.pdf"), true },
        { "deck.pdf", false },
        { replay.path("notes.txt"), false },
        { replay.path("missing.pdf"), false },
        { replay.path("folder.pdf"), false },
        { QString(), false },
        { replay.path("deck.pdf") + QChar(0) + ".txt", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionReplayModel::isOpenableDeckPath(c.path), c.openable) << qPrintable(c.path);
}

TEST(SessionReplayModel, MissingDeckCanBeRelocatedAndComesBackMissingOnReload)
{
    Replay replay;
    ASSERT_TRUE(DeckFixtures::writeFile(replay.path("real.pdf"), DeckFixtures::textPdf(3)));
    LectureSession session = Replay::lasting(10);
    session.sourceURL = replay.path("gone.pdf");
    const QUrl url = replay.write("s.json", session);
    replay.model.load(url);
    EXPECT_TRUE(replay.model.deckMissing());
    EXPECT_EQ(replay.model.slideContentRect(0, QRectF(0, 0, 100, 50)), QRectF(0, 0, 100, 50));

    replay.model.relocateDeck(QUrl::fromLocalFile(replay.path("real.pdf")));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return replay.model.deckLoaded(); }));
    EXPECT_FALSE(replay.model.deckMissing());
    EXPECT_EQ(replay.model.deck()->pageCount(), 3);
    EXPECT_EQ(LectureSession::load(url.toLocalFile())->sourceURL, replay.path("gone.pdf"))
        << "relocation is not stored";

    replay.model.load(url);
    EXPECT_TRUE(replay.model.deckMissing());
}

TEST(SessionReplayModel, ASupersededDeckLoadNeverReplacesTheNewerOne)
{
    Replay replay;
    ASSERT_TRUE(DeckFixtures::writeFile(replay.path("big.pdf"), DeckFixtures::textPdf(40)));
    ASSERT_TRUE(DeckFixtures::writeFile(replay.path("small.pdf"), DeckFixtures::textPdf(2)));
    LectureSession first = Replay::lasting(10);
    first.sourceURL = replay.path("big.pdf");
    LectureSession second = Replay::lasting(10);
    second.sourceURL = replay.path("small.pdf");
    replay.model.load(replay.write("first.json", first));
    replay.model.load(replay.write("second.json", second));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return replay.model.deckLoaded(); }));
    // The first load runs on a worker and may end after the second; its result must be dropped
    // whenever it arrives, so the events of its likely end are let through.
    QuorlinTest::waitUntil([] { return false; }, 1500);
    EXPECT_EQ(replay.model.deck()->pageCount(), 2);
    EXPECT_TRUE(replay.model.isLoadedSession("second.json"));
}

TEST(SessionReplayModel, TranscriptFollowsTheClock)
{
    // The segments' times are of the audio file; the clock is the session's, the voice on it from
    // the offset on.
    for (const double offset : { 0.0, 1.25 }) {
        Replay replay;
        replay.touch("s.transcript.json",
            R"({"createdAt":"2024-03-05T09:00:00Z","locale":"ko-KR","segments":[)"
            R"({"d":1,"t":0,"text":"a"},{"d":1,"t":5,"text":"b"},{"d":1,"t":5,"text":"b2"},{"d":1,"t":9,"text":"c"}],"sessionName":"s"})");
        LectureSession session = Replay::lasting(20);
        session.audioStartOffset = offset;
        replay.model.load(replay.write("s.json", session));
        ASSERT_TRUE(replay.model.transcriptPanelState());
        replay.model.seek(7 + offset);
        auto state = *replay.model.transcriptPanelState();
        EXPECT_EQ(state.locale, "ko-KR");
        EXPECT_EQ(state.currentSegmentIndex, 1);
        EXPECT_TRUE(state.isCurrent(state.segments[1]));
        EXPECT_TRUE(state.isCurrent(state.segments[2])) << "segments starting together are both current";
        EXPECT_FALSE(state.isCurrent(state.segments[3]));
        EXPECT_DOUBLE_EQ(state.scrollTrigger, 7 + offset);
        EXPECT_DOUBLE_EQ(state.sessionTime(state.segments[3]), 9 + offset);
        replay.model.seek(9 + offset - 0.001);
        EXPECT_EQ(replay.model.transcriptPanelState()->currentSegmentIndex, 1);
        replay.model.seek(9 + offset);
        EXPECT_EQ(replay.model.transcriptPanelState()->currentSegmentIndex, 3);
        replay.model.seek(offset / 2);
        EXPECT_EQ(replay.model.transcriptPanelState()->currentSegmentIndex,
            offset > 0 ? std::nullopt : std::optional<qsizetype>(0));
        EXPECT_TRUE(replay.model.shouldShowTranscriptPanel(true));
        EXPECT_FALSE(replay.model.shouldShowTranscriptPanel(false));
    }
    // Segments out of time order are looked up as listed: the last listed that has started.
    Replay replay;
    replay.touch("s.transcript.json",
        R"({"createdAt":"2024-03-05T09:00:00Z","locale":"en-US","segments":[)"
        R"({"d":1,"t":4,"text":"a"},{"d":1,"t":1,"text":"b"},{"d":1,"t":8,"text":"c"}],"sessionName":"s"})");
    replay.model.load(replay.write("s.json", Replay::lasting(20)));
    const struct {
        double clock;
        std::optional<qsizetype> current;
    } lookups[] = { { 0.5, std::nullopt }, { 2, 1 }, { 5, 1 }, { 9, 2 } };
    for (const auto& lookup : lookups) {
        replay.model.seek(lookup.clock);
        EXPECT_EQ(replay.model.transcriptPanelState()->currentSegmentIndex, lookup.current) << lookup.clock;
    }
}

TEST(SessionReplayModel, AudioStartOffsetIsNeverNegative)
{
    const struct {
        std::optional<double> stored;
        double reported;
    } cases[] = { { std::nullopt, 0 }, { -2, 0 }, { 3.5, 3.5 } };
    for (const auto& c : cases) {
        Replay replay;
        LectureSession session = Replay::lasting(10);
        session.audioStartOffset = c.stored;
        replay.model.load(replay.write("s.json", session));
        EXPECT_DOUBLE_EQ(replay.model.audioStartOffset(), c.reported);
    }
}

TEST(SessionReplayModel, BookmarkEditRewritesTheLoadedFileAndReloads)
{
    Replay replay;
    LectureSession session = Replay::session({ { 0.0, SessionEvent::slideChanged(0) },
        { 3.0, SessionEvent::bookmark("old", std::nullopt) }, { 8.0, SessionEvent::slideChanged(1) } });
    const QUrl url = replay.write("s.json", session);
    SessionLibrary library([] { return std::optional<QUrl>(); });
    EXPECT_FALSE(replay.model.updateLoadedBookmark(library, 3, "x", std::nullopt)) << "nothing loaded";
    replay.model.load(url);
    replay.model.seek(6);
    ASSERT_TRUE(replay.model.updateLoadedBookmark(library, 3, "Key formula", SessionBookmarkCategory::important));
    EXPECT_DOUBLE_EQ(replay.model.currentTime(), 0);
    const auto markers = replay.model.timelineMarkers();
    ASSERT_EQ(markers.size(), 3);
    EXPECT_EQ(markers[1].title, "Key formula");
    EXPECT_EQ(markers[1].category, SessionBookmarkCategory::important);
    EXPECT_FALSE(replay.model.updateLoadedBookmark(library, 5, "x", std::nullopt));
}

} // namespace

namespace {

// A session of `strokes` hundred-point strokes on page 0 (a few hundred make a file that takes a
// while to decode).
LectureSession inked(int strokes, double seconds)
{
    LectureSession session = Replay::lasting(seconds);
    for (int s = 0; s < strokes; ++s) {
        SerializedDrawnItem item;
        item.shape.kind = SerializedShape::Kind::brush;
        for (int p = 0; p < 100; ++p)
            item.shape.points.append({ 0.001 * p, 0.001 * s });
        item.color = SerializedColor(1, 0, 0, 1);
        item.lineWidth = 0.004;
        session.events.insert(1, { 0.5, SessionEvent::drawingAdded(0, item) });
    }
    return session;
}

// Every session the model published, by file name, and the threads it published them on.
struct Published {
    QStringList names;
    QSet<QThread*> threads;
    explicit Published(SessionReplayModel& model)
    {
        QObject::connect(&model, &SessionReplayModel::sessionChanged, &model, [this, &model] {
            threads.insert(QThread::currentThread());
            if (model.sessionFileName())
                names.append(*model.sessionFileName());
        });
    }
};

} // namespace

TEST(SessionReplayModelBackground, PublishesOnTheModelsThreadWithItsDeckAudioAndTranscript)
{
    Replay replay;
    replay.model.load(replay.write("old.json", Replay::lasting(5)));
    ASSERT_TRUE(DeckFixtures::writeFile(replay.path("deck.pdf"), DeckFixtures::textPdf(2)));
    LectureSession session = inked(20, 30);
    session.sourceURL = replay.path("deck.pdf");
    session.audioFile = "s.m4a";
    replay.touch("s.m4a");
    replay.touch("s.transcript.json",
        R"({"createdAt":"2024-03-05T09:00:00Z","locale":"en-US","segments":[{"d":1,"t":0,"text":"hi"}],"sessionName":"s"})");
    const QUrl url = replay.write("s.json", session);
    Published published(replay.model);

    replay.model.loadInBackground(url);
    // At once: the old session is put away and the window can say what it is opening.
    EXPECT_FALSE(replay.model.session());
    EXPECT_FALSE(replay.model.audioURL());
    EXPECT_TRUE(replay.model.isLoading());
    EXPECT_EQ(replay.model.loadingURL(), url);
    EXPECT_EQ(replay.model.toolbarState().loadingSessionName, "s.json");
    EXPECT_FALSE(replay.model.toolbarState().loadedSessionName);

    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return replay.model.session().has_value(); }));
    EXPECT_EQ(published.threads, QSet<QThread*> { replay.model.thread() });
    EXPECT_FALSE(replay.model.isLoading());
    EXPECT_FALSE(replay.model.toolbarState().loadingSessionName);
    EXPECT_EQ(*replay.model.session(), session);
    EXPECT_TRUE(replay.model.isLoadedSession("s.json"));
    EXPECT_EQ(replay.model.audioURL(), QUrl::fromLocalFile(replay.path("s.m4a")));
    ASSERT_TRUE(replay.player);
    ASSERT_TRUE(replay.model.transcript());
    EXPECT_EQ(replay.model.transcript()->segments.size(), 1);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return replay.model.deckLoaded(); }));
    EXPECT_EQ(replay.model.deck()->pageCount(), 2);
    EXPECT_EQ(replay.model.composeShownPage(1).currentPageDrawings().size(), 20);
}

TEST(SessionReplayModelBackground, ANewerLoadWinsAndTheOlderResultIsDropped)
{
    const struct {
        const char* name;
        bool newerInBackground;
    } cases[] = { { "background after background", true }, { "on the spot after background", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Replay replay;
        ASSERT_TRUE(DeckFixtures::writeFile(replay.path("big.pdf"), DeckFixtures::textPdf(3)));
        ASSERT_TRUE(DeckFixtures::writeFile(replay.path("small.pdf"), DeckFixtures::textPdf(2)));
        // The older file takes longest to decode, so its result tends to arrive last.
        LectureSession older = inked(300, 10);
        older.sourceURL = replay.path("big.pdf");
        LectureSession newer = Replay::lasting(20);
        newer.sourceURL = replay.path("small.pdf");
        const QUrl olderURL = replay.write("older.json", older);
        const QUrl newerURL = replay.write("newer.json", newer);
        Published published(replay.model);

        replay.model.loadInBackground(olderURL);
        if (c.newerInBackground)
            replay.model.loadInBackground(newerURL);
        else
            replay.model.load(newerURL);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return replay.model.deckLoaded(); }));
        ASSERT_TRUE(SessionReplayModel::waitForBackgroundReads(QuorlinTest::loadedMachineCeilingMs));
        // Whatever the older read handed over is delivered now, and must change nothing.
        QuorlinTest::waitUntil([&] { return !replay.model.isDeckLoading(); });
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        EXPECT_EQ(published.names, QStringList { "newer.json" });
        EXPECT_TRUE(replay.model.isLoadedSession("newer.json"));
        EXPECT_DOUBLE_EQ(replay.model.duration(), 20);
        EXPECT_FALSE(replay.model.isLoading());
        EXPECT_FALSE(replay.model.isDeckLoading());
        EXPECT_EQ(replay.model.deck()->pageCount(), 2) << "the older session's deck never replaces the newer one";
    }
}

TEST(SessionReplayModelBackground, AFailedReadClearsTheSessionAndSaysWhy)
{
    const struct {
        const char* file;
        QByteArray bytes; // empty: no file at all
        const char* error;
    } cases[] = {
        { "broken.json", "{ not json", "it is not a session file" },
        { "gone.json", {}, "the file cannot be opened" },
        { "shapeless.json", R"({"startedAt":"2024-03-05T09:00:00Z","events":[{"elapsedSeconds":1}]})",
            "the value “events[0].event” is missing" },
        { "endless.json", R"({"startedAt":"2024-03-05T09:00:00Z","events":[],"duration":1e12})",
            "the time “duration” is outside 0 to 24 hours" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Replay replay;
        LectureSession session = Replay::lasting(30);
        session.audioFile = "s.m4a";
        replay.touch("s.m4a");
        replay.model.load(replay.write("s.json", session));
        ASSERT_TRUE(replay.model.audioURL());
        if (!c.bytes.isEmpty())
            replay.touch(c.file, c.bytes);
        std::optional<std::pair<QUrl, QString>> failure;
        QObject::connect(
            &replay.model, &SessionReplayModel::loadFailed, &replay.model, [&](const QUrl& url, const QString& error) {
                failure = { url, error };
            });

        replay.model.loadInBackground(QUrl::fromLocalFile(replay.path(c.file)));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return failure.has_value(); }));
        EXPECT_EQ(failure->first, QUrl::fromLocalFile(replay.path(c.file)));
        EXPECT_TRUE(failure->second.contains(QString::fromUtf8(c.error))) << failure->second.toStdString();
        EXPECT_FALSE(replay.model.isLoading());
        EXPECT_FALSE(replay.model.session());
        EXPECT_FALSE(replay.model.sessionURL());
        EXPECT_FALSE(replay.model.audioURL());
        EXPECT_EQ(replay.model.audioPlayer(), nullptr);
    }
}

TEST(SessionReplayModel, SwitchingBetweenSessionsOnDifferentDecksShowsEachOnItsOwn)
{
    Replay replay;
    const auto pdf = [](const QColor& colour) {
        return DeckFixtures::pdf({ { QSizeF(640, 360), 0, colour, {} }, { QSizeF(640, 360), 0, colour, {} } });
    };
    const QColor red(220, 30, 30), blue(30, 30, 220);
    ASSERT_TRUE(DeckFixtures::writeFile(replay.path("red.pdf"), pdf(red)));
    ASSERT_TRUE(DeckFixtures::writeFile(replay.path("blue.pdf"), pdf(blue)));
    LectureSession onRed = Replay::lasting(10);
    onRed.sourceURL = replay.path("red.pdf");
    LectureSession onBlue = Replay::lasting(10);
    onBlue.sourceURL = replay.path("blue.pdf");
    LectureSession onNone = Replay::lasting(10);
    onNone.sourceURL = replay.path("moved-away.pdf");
    const QUrl red1 = replay.write("red.json", onRed);
    const QUrl blue1 = replay.write("blue.json", onBlue);
    const QUrl none = replay.write("none.json", onNone);

    const auto shownColour = [&]() -> std::optional<QColor> {
        std::optional<QImage> image;
        if (!QuorlinTest::waitUntil([&] {
                image = replay.model.slideImage(0, QSizeF(64, 36));
                return image.has_value();
            }))
            return std::nullopt;
        return image->pixelColor(32, 18);
    };
    const struct {
        QUrl session;
        std::optional<QColor> colour;
    } steps[] = { { red1, red }, { blue1, blue }, { red1, red }, { none, std::nullopt }, { blue1, blue }, { blue1, blue },
        { red1, red } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.session.fileName().toStdString());
        replay.model.loadInBackground(step.session);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !replay.model.isLoading() && !replay.model.isDeckLoading(); }));
        if (!step.colour) {
            EXPECT_TRUE(replay.model.deckMissing());
            EXPECT_FALSE(replay.model.slideImage(0, QSizeF(64, 36)));
            continue;
        }
        const std::optional<QColor> colour = shownColour();
        ASSERT_TRUE(colour);
        EXPECT_LT(std::abs(colour->red() - step.colour->red()) + std::abs(colour->blue() - step.colour->blue()), 40)
            << colour->name().toStdString();
    }
}
