#include "Sessions/SessionAudioFixtures.h"

#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/SessionSplitter.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <FileContents.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace SessionAudioFixtures;

namespace {

using K = SessionEvent::Kind;

SerializedDrawnItem inkAt(double x)
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { x, 0 };
    item.shape.to = { x, 1 };
    item.color = SerializedColor(0, 0, 1, 1);
    item.lineWidth = 2;
    return item;
}

class SessionSplitterTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // 100 s of lecture: slide 3 from 10 s, ink on it at 20 s, the timer from 30 s, more at 60 s.
    QString lecture(bool withAudio)
    {
        LectureSession s;
        s.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC);
        s.endedAt = s.startedAt.addSecs(100);
        s.sourceURL = "/decks/deck.pdf";
        s.title = "Limits";
        s.events = { { 10, SessionEvent::slideChanged(3) }, { 20, SessionEvent::drawingAdded(3, inkAt(0.2)) },
            { 30, SessionEvent::timer(K::timerStarted) }, { 40, SessionEvent::bookmark("here", std::nullopt) },
            { 60, SessionEvent::slideChanged(4) }, { 100, SessionEvent::pageCleared(4) } };
        if (withAudio) {
            s.audioFile = "lecture.m4a";
            EXPECT_TRUE(makeTone(path("lecture.m4a"), 100, 44100, 1));
        }
        s.thumbnailFile = "lecture.png";
        EXPECT_TRUE(QFile(path("lecture.png")).open(QIODevice::WriteOnly));
        EXPECT_TRUE(s.write(path("lecture.json")));
        return path("lecture.json");
    }

    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir_;
};

TEST_F(SessionSplitterTest, CutsEventsAudioAndCarriesTheStateIntoPartTwo)
{
    const QString source = lecture(true);
    const QByteArray before = QuorlinTest::fileContents(source);
    QList<SessionTimedEvent> providerEvents;
    std::optional<QString> providerDeck;
    const SessionSplitResult result = SessionSplitter::splitNow(source, 40,
        [&](const QList<SessionTimedEvent>& events, const std::optional<QString>& deck, const QString& output) {
            providerEvents = events;
            providerDeck = deck;
            QFile(output).open(QIODevice::WriteOnly);
            return std::optional(QFileInfo(output).fileName());
        });
    ASSERT_FALSE(result.error) << result.error->localizedDescription().toStdString();
    EXPECT_EQ(QFileInfo(result.parts->first).fileName(), "lecture-part1.json");
    EXPECT_EQ(QFileInfo(result.parts->second).fileName(), "lecture-part2.json");
    const auto one = LectureSession::load(result.parts->first);
    const auto two = LectureSession::load(result.parts->second);
    ASSERT_TRUE(one && two);

    EXPECT_EQ(one->events.size(), 4); // the bookmark at exactly 40 s stays in part 1
    EXPECT_EQ(one->endedAt, one->startedAt.addSecs(40));
    EXPECT_EQ(two->startedAt, one->startedAt.addSecs(40));
    EXPECT_EQ(two->endedAt, one->startedAt.addSecs(100));
    EXPECT_EQ(one->title, "Limits (1/2)");
    EXPECT_EQ(two->title, "Limits (2/2)");
    const QList<SessionTimedEvent> expected2 { { 0, SessionEvent::slideChanged(3) },
        { 0, SessionEvent::pageReplaced(3, { inkAt(0.2) }) }, { 0, SessionEvent::timer(K::timerStarted) },
        { 20, SessionEvent::slideChanged(4) }, { 60, SessionEvent::pageCleared(4) } };
    EXPECT_EQ(two->events, expected2);
    EXPECT_EQ(providerEvents, one->events);
    EXPECT_EQ(providerDeck, "/decks/deck.pdf");
    EXPECT_EQ(one->thumbnailFile, "lecture-part1.png");
    EXPECT_EQ(two->thumbnailFile, "lecture-part2.png");

    ASSERT_EQ(one->audioFile, "lecture-part1.m4a");
    ASSERT_EQ(two->audioFile, "lecture-part2.m4a");
    EXPECT_NEAR(duration(path("lecture-part1.m4a")).value_or(0), 40, 0.05);
    EXPECT_NEAR(duration(path("lecture-part2.m4a")).value_or(0), 60, 0.05);
    EXPECT_EQ(audioFormat(path("lecture-part2.m4a")), "aac,44100,1");
    EXPECT_EQ(QuorlinTest::fileContents(source), before);
}

TEST_F(SessionSplitterTest, TimesOutsideTheSessionTouchNothing)
{
    const QString source = lecture(false);
    const QStringList before = files();
    for (const double t : { 0.0, 100.0, -1.0, 140.0, std::nan("") }) {
        const SessionSplitResult result = SessionSplitter::splitNow(source, t);
        ASSERT_TRUE(result.error) << t;
        EXPECT_EQ(result.error->localizedDescription(), "Split time must be within session duration");
    }
    ASSERT_TRUE(QFile(path("broken.json")).open(QIODevice::WriteOnly));
    EXPECT_EQ(
        SessionSplitter::splitNow(path("broken.json"), 5).error->localizedDescription(), "The session file could not be read");
    QStringList expected = before + QStringList { "broken.json" };
    expected.sort();
    EXPECT_EQ(files(), expected);
}

TEST_F(SessionSplitterTest, ASecondSplitKeepsTheFirstParts)
{
    const QString source = lecture(false);
    const SessionSplitResult first = SessionSplitter::splitNow(source, 40);
    ASSERT_FALSE(first.error);
    const QByteArray firstPart1 = QuorlinTest::fileContents(first.parts->first);
    const SessionSplitResult second = SessionSplitter::splitNow(source, 70);
    ASSERT_FALSE(second.error);
    EXPECT_EQ(QFileInfo(second.parts->first).fileName(), "lecture-part1-2.json");
    EXPECT_EQ(QFileInfo(second.parts->second).fileName(), "lecture-part2-2.json");
    EXPECT_EQ(QuorlinTest::fileContents(first.parts->first), firstPart1);
    EXPECT_FALSE(LectureSession::load(second.parts->first)->audioFile);
}

TEST_F(SessionSplitterTest, ProviderRunsOnTheGivenThread)
{
    const QString source = lecture(false);
    QObject context;
    QThread* providerThread = nullptr;
    QFutureWatcher<SessionSplitResult> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcher<SessionSplitResult>::finished);
    watcher.setFuture(SessionSplitter::split(
        source, 50,
        [&](const QList<SessionTimedEvent>&, const std::optional<QString>&, const QString&) {
            providerThread = QThread::currentThread();
            return std::optional<QString>();
        },
        &context));
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(watcher.result().error);
    EXPECT_EQ(providerThread, QCoreApplication::instance()->thread());
}

} // namespace

// A session recovered after a crash runs on past its last event to where its audio ends. Its two
// parts run to the cut and from there to that end, each as long as its audio, and a cut in the
// stretch after the last event is a cut like any other.
TEST_F(SessionSplitterTest, PartsOfARecoveredSessionRunToTheCutAndOnToItsEnd)
{
    LectureSession s;
    s.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC);
    s.events = { { 0.053, SessionEvent::slideChanged(2) }, { 3.1, SessionEvent::drawingAdded(2, inkAt(0.5)) } };
    s.setDuration(8);
    s.audioFile = "recovered.m4a";
    ASSERT_TRUE(makeTone(path("recovered.m4a"), 8, 44100, 1));
    ASSERT_TRUE(s.write(path("recovered.json")));

    const struct {
        double t;
        double part1;
        double part2;
    } cases[] = { { 6, 6, 2 }, { 2, 2, 6 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const SessionSplitResult result = SessionSplitter::splitNow(path("recovered.json"), c.t);
        ASSERT_FALSE(result.error) << result.error->localizedDescription().toStdString();
        const auto one = LectureSession::load(result.parts->first);
        const auto two = LectureSession::load(result.parts->second);
        ASSERT_TRUE(one && two);
        EXPECT_NEAR(one->duration(), c.part1, 1e-9);
        EXPECT_NEAR(two->duration(), c.part2, 1e-9);
        ASSERT_TRUE(one->audioFile && two->audioFile);
        EXPECT_NEAR(duration(path(*one->audioFile)).value_or(0), c.part1, 0.1);
        EXPECT_NEAR(duration(path(*two->audioFile)).value_or(0), c.part2, 0.1);
    }
    const SessionSplitResult beyond = SessionSplitter::splitNow(path("recovered.json"), 8.5);
    ASSERT_TRUE(beyond.error);
    EXPECT_EQ(beyond.error->kind, SessionSplitterError::Kind::invalidSplitTime);
}
