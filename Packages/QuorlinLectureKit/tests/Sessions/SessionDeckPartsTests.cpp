#include <QuorlinLectureKit/Replay/SessionReplayComposer.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/SessionDeckParts.h>
#include <QuorlinLectureKit/Sessions/SessionMerger.h>
#include <QuorlinLectureKit/Sessions/SessionSplitter.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <FileContents.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using K = SessionEvent::Kind;

SerializedDrawnItem bar(double x)
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { x, 0 };
    item.shape.to = { x, 1 };
    item.color = SerializedColor(0, 0, 0, 1);
    item.lineWidth = 0.05;
    return item;
}

LectureSession lecture(std::optional<QString> deck, QList<SessionTimedEvent> events)
{
    LectureSession s;
    s.startedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0), QTimeZone::utc());
    s.sourceURL = std::move(deck);
    s.events = std::move(events);
    return s;
}

// A session on deck A whose second half was given on deck B, both inking page 0 (no clearing
// event between them, as a reader of the parts needs none).
LectureSession twoDecks()
{
    LectureSession s = lecture("/decks/a.pdf",
        { { 0, SessionEvent::slideChanged(0) }, { 1, SessionEvent::drawingAdded(0, bar(0.2)) },
            { 2, SessionEvent::timer(K::timerStarted) }, { 5, SessionEvent::slideChanged(0) },
            { 5, SessionEvent::slideChanged(0) }, { 6, SessionEvent::drawingAdded(0, bar(0.8)) },
            { 8, SessionEvent::slideChanged(1) }, { 10, SessionEvent::slideChanged(1) } });
    s.deckParts = { { 4, 5.0, "/decks/b.pdf", "B" } };
    return s;
}

// Where a bar of ink lies across the page.
double xOf(const DrawnItem& item)
{
    const auto* line = item.shape().as<DrawShape::Line>();
    return line ? line->from.x() : -1;
}

} // namespace

TEST(SessionDeckParts, PartsRoundTripAndAFileWithoutThemReadsAsBefore)
{
    const LectureSession session = twoDecks();
    QString error;
    const std::optional<QByteArray> json = session.encodedData(&error);
    ASSERT_TRUE(json) << qPrintable(error);
    const QJsonObject root = QJsonDocument::fromJson(*json).object();
    EXPECT_EQ(root.value("sourceURL").toString(), "/decks/a.pdf") << "the first deck stays the session's own";
    EXPECT_EQ(root.value("deckParts").toArray().first().toObject(),
        (QJsonObject {
            { "fromEvent", 4 }, { "fromSeconds", 5.0 }, { "sourceURL", "/decks/b.pdf" }, { "sourceName", "B" } }));
    EXPECT_EQ(LectureSession::decoded(*json), session);

    // A file of the form before parts: no parts, and none written back.
    const QByteArray old = R"({"startedAt":"2025-03-14T09:26:53Z","sourceURL":"/decks/a.pdf",
        "events":[{"elapsedSeconds":1,"event":{"slideChanged":{"index":2}}}]})";
    const std::optional<LectureSession> read = LectureSession::decoded(old, &error);
    ASSERT_TRUE(read) << qPrintable(error);
    EXPECT_TRUE(read->deckParts.isEmpty());
    EXPECT_FALSE(QJsonDocument::fromJson(*read->encodedData()).object().contains("deckParts"));
    // An empty list is the same as none.
    QByteArray empty = old;
    empty.replace("\"events\"", "\"deckParts\":[],\"events\"");
    ASSERT_TRUE(LectureSession::decoded(empty));
    EXPECT_TRUE(LectureSession::decoded(empty)->deckParts.isEmpty());
}

TEST(SessionDeckParts, AFileWithABadPartIsRefusedWithAClearErrorAndLeftAsItIs)
{
    // Two events; each case replaces the list.
    const QByteArray head = R"({"startedAt":"2025-03-14T09:26:53Z","sourceURL":"/decks/a.pdf","events":[
        {"elapsedSeconds":1,"event":{"slideChanged":{"index":0}}},
        {"elapsedSeconds":2,"event":{"slideChanged":{"index":1}}}],"deckParts":)";
    QByteArray tooMany = "[";
    for (int i = 0; i < 64; ++i)
        tooMany += QByteArray(i ? "," : "") + R"({"fromEvent":1,"fromSeconds":1,"sourceURL":"/d.pdf"})";
    tooMany += "]";
    const struct {
        QByteArray list;
        const char* message;
    } cases[] = {
        { R"({"fromEvent":1})", "Expected a list of deck parts" },
        { R"([3])", "Expected a deck part but found something else instead. (at deckParts[0])" },
        { R"([{"fromSeconds":1,"sourceURL":"/b.pdf"}])",
            "Expected the index of an event. (at deckParts[0].fromEvent)" },
        { R"([{"fromEvent":1.5,"fromSeconds":1}])", "(at deckParts[0].fromEvent)" },
        { R"([{"fromEvent":"1","fromSeconds":1}])", "(at deckParts[0].fromEvent)" },
        { R"([{"fromEvent":3,"fromSeconds":1,"sourceURL":"/b.pdf"}])",
            "Deck part begins at event 3, outside the session's 2 events. (at deckParts[0].fromEvent)" },
        { R"([{"fromEvent":-1,"fromSeconds":1}])", "outside the session's 2 events" },
        { R"([{"fromEvent":1,"fromSeconds":null}])", "(at deckParts[0].fromSeconds)" },
        { R"([{"fromEvent":1,"fromSeconds":-0.5}])", "Deck part begins at -0.5 s, not a time of the session." },
        { R"([{"fromEvent":1,"fromSeconds":"1"}])", "Expected a time in seconds. (at deckParts[0].fromSeconds)" },
        { R"([{"fromEvent":2,"fromSeconds":1},{"fromEvent":1,"fromSeconds":1}])",
            "Deck part begins before the part listed ahead of it. (at deckParts[1].fromEvent)" },
        { R"([{"fromEvent":1,"fromSeconds":2},{"fromEvent":1,"fromSeconds":1}])",
            "begins earlier than the part listed ahead of it. (at deckParts[1].fromSeconds)" },
        { R"([{"fromEvent":1,"fromSeconds":1,"sourceURL":""}])", "empty deck path. (at deckParts[0].sourceURL)" },
        { R"([{"fromEvent":1,"fromSeconds":1,"sourceURL":7}])", "(at deckParts[0].sourceURL)" },
        { R"([{"fromEvent":1,"fromSeconds":1,"sourceName":")" + QByteArray(4097, 'x') + R"("}])",
            "longer than 4096 characters. (at deckParts[0].sourceName)" },
        { tooMany, "A session holds at most 64 decks in turn, this one 65." },
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const QByteArray json = head + c.list + "}";
        QString error;
        EXPECT_FALSE(LectureSession::decoded(json, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << qPrintable(error);
        // Refused, never mended: the file stays as it was.
        const QString path = dir.filePath("s.json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
        file.close();
        EXPECT_FALSE(LectureSession::load(path));
        EXPECT_EQ(QuorlinTest::fileContents(path), json);
    }

    // The writer refuses what the reader would refuse, and the earlier file stays.
    const QString path = dir.filePath("good.json");
    ASSERT_TRUE(twoDecks().write(path));
    const QByteArray before = QuorlinTest::fileContents(path);
    LectureSession broken = twoDecks();
    broken.deckParts.first().fromEvent = 99;
    QString error;
    EXPECT_FALSE(broken.write(path, &error));
    EXPECT_TRUE(error.contains("outside the session's 8 events")) << qPrintable(error);
    EXPECT_EQ(QuorlinTest::fileContents(path), before);
}

TEST(SessionDeckParts, ThePageLineKeepsEachPartsInkOnItsOwnPages)
{
    const LectureSession session = twoDecks();
    const QList<SessionTimedEvent> line = SessionDeckParts::pageLineEvents(session);
    const qint64 b0 = SessionDeckParts::pagesPerPart;
    const struct {
        double at;
        qint64 page;
        QList<double> inkX;
        bool timer;
    } moments[] = {
        { 0.5, 0, {}, false },
        { 3, 0, { 0.2 }, true },
        { 4.99, 0, { 0.2 }, true },
        { 5, b0, {}, false }, // the second deck's first page, clean, its timer not running
        { 7, b0, { 0.8 }, false },
        { 9, b0 + 1, {}, false },
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.at);
        const SessionReplayDrawingSnapshot shown = SessionReplayComposer::composeShownPage(line, m.at);
        EXPECT_EQ(shown.slideIndex, m.page);
        QList<double> xs;
        for (const DrawnItem& item : shown.currentPageDrawings())
            xs.append(xOf(item));
        EXPECT_EQ(xs, m.inkX);
        EXPECT_EQ(shown.timerRunning, m.timer);
        EXPECT_EQ(SessionDeckParts::partAt(session, m.at), SessionDeckParts::partOfPage(m.page));
    }
    EXPECT_EQ(SessionDeckParts::pageInPart(b0 + 1), 1);
}

class SessionDeckPartsFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString write(const QString& stem, const LectureSession& session)
    {
        EXPECT_TRUE(session.write(path(stem + ".json")));
        return path(stem + ".json");
    }
    // A lecture of `seconds` on `deck`: its first page, ink on it at 1 s, its last event at the end.
    QString given(const QString& stem, std::optional<QString> deck, double seconds, double inkX)
    {
        return write(stem,
            lecture(std::move(deck),
                { { 0, SessionEvent::slideChanged(0) }, { 1, SessionEvent::drawingAdded(0, bar(inkX)) },
                    { seconds, SessionEvent::slideChanged(0) } }));
    }
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir_;
};

TEST_F(SessionDeckPartsFiles, AMergeKeepsEachLectureOnItsOwnDeck)
{
    const QString a = path("a.pdf");
    const struct {
        const char* name;
        QList<std::optional<QString>> decks;
        // For each later deck part: the session it begins with (index) and its deck.
        QList<std::pair<int, std::optional<QString>>> parts;
    } cases[] = {
        { "two decks", { a, "/decks/b.pptx" }, { { 1, "/decks/b.pptx" } } },
        { "then none", { a, std::nullopt }, { { 1, std::nullopt } } },
        { "none first", { std::nullopt, "/decks/b.pptx" }, { { 1, "/decks/b.pptx" } } },
        { "one deck by two paths", { a, dir_.path() + "/./a.pdf" }, {} },
        { "no deck at all", { std::nullopt, std::nullopt }, {} },
        { "back and forth", { a, a, "/decks/b.pdf", a }, { { 2, "/decks/b.pdf" }, { 3, a } } },
    };
    QFile(a).open(QIODevice::WriteOnly);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList sources;
        for (qsizetype i = 0; i < c.decks.size(); ++i)
            sources.append(given(QStringLiteral("c%1-%2").arg(++n).arg(i), c.decks[i], 4, 0.1 * double(i + 1)));
        const SessionMergeResult result = SessionMerger::mergeAllNow(sources);
        ASSERT_FALSE(result.error) << qPrintable(result.error->localizedDescription());
        const LectureSession merged = *LectureSession::load(*result.sessionJSONPath);
        EXPECT_EQ(merged.sourceURL, c.decks.first());
        ASSERT_EQ(merged.deckParts.size(), c.parts.size());
        for (qsizetype k = 0; k < c.parts.size(); ++k) {
            const SessionDeckPart& part = merged.deckParts[k];
            EXPECT_EQ(part.sourceURL, c.parts[k].second);
            EXPECT_EQ(part.fromSeconds, 4.0 * c.parts[k].first);
            // The part begins with the clearing of the ink so far, then its lecture's events.
            ASSERT_LT(part.fromEvent, merged.events.size());
            EXPECT_EQ(merged.events[part.fromEvent].event.kind, K::pageCleared);
            EXPECT_EQ(merged.events[part.fromEvent].elapsedSeconds, part.fromSeconds);
        }
        // Every lecture shows its own ink alone, on its own part.
        const QList<SessionTimedEvent> line = SessionDeckParts::pageLineEvents(merged);
        for (qsizetype i = 0; i < c.decks.size(); ++i) {
            const double at = 4.0 * double(i) + 2;
            const SessionReplayDrawingSnapshot shown = SessionReplayComposer::composeShownPage(line, at);
            ASSERT_EQ(shown.currentPageDrawings().size(), 1) << "at " << at;
            EXPECT_NEAR(xOf(shown.currentPageDrawings().first()), 0.1 * double(i + 1), 1e-9);
            const qsizetype part = SessionDeckParts::partAt(merged, at);
            EXPECT_EQ(SessionDeckParts::partOfPage(shown.slideIndex), part);
            EXPECT_TRUE(SessionDeckParts::sameDeck(SessionDeckParts::spans(merged)[part].sourceURL, c.decks[i]));
        }
    }
}

TEST_F(SessionDeckPartsFiles, AMergeOfMergedSessionsCarriesTheirParts)
{
    const QString ab = *SessionMerger::mergeNow(given("a", "/decks/a.pdf", 4, 0.1), given("b", "/decks/b.pdf", 4, 0.2))
                            .sessionJSONPath;
    const QString cd = *SessionMerger::mergeNow(given("c", "/decks/b.pdf", 4, 0.3), given("d", "/decks/d.pdf", 4, 0.4))
                            .sessionJSONPath;
    const SessionMergeResult result = SessionMerger::mergeNow(ab, cd);
    ASSERT_FALSE(result.error);
    const LectureSession merged = *LectureSession::load(*result.sessionJSONPath);
    // b then c share deck b: one part for both.
    ASSERT_EQ(merged.deckParts.size(), 2);
    EXPECT_EQ(merged.deckParts[0].sourceURL, "/decks/b.pdf");
    EXPECT_EQ(merged.deckParts[0].fromSeconds, 4);
    EXPECT_EQ(merged.deckParts[1].sourceURL, "/decks/d.pdf");
    EXPECT_EQ(merged.deckParts[1].fromSeconds, 12);
    const QList<SessionTimedEvent> line = SessionDeckParts::pageLineEvents(merged);
    for (const auto& [at, x] : { std::pair { 2.0, 0.1 }, { 6.0, 0.2 }, { 10.0, 0.3 }, { 14.0, 0.4 } }) {
        const QList<DrawnItem> ink = SessionReplayComposer::composeShownPage(line, at).currentPageDrawings();
        ASSERT_EQ(ink.size(), 1) << at;
        EXPECT_NEAR(xOf(ink.first()), x, 1e-9) << at;
    }
}

TEST_F(SessionDeckPartsFiles, MoreDecksInTurnThanASessionHoldsAreRefusedBeforeAnythingIsWritten)
{
    QStringList sources;
    for (int i = 0; i < SessionDeckParts::maximumParts + 1; ++i)
        sources.append(given(
            QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')), i % 2 ? "/decks/b.pdf" : "/decks/a.pdf", 2, 0.5));
    const QStringList before = files();
    const SessionMergeResult refused = SessionMerger::mergeAllNow(sources);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind, SessionMergerError::Kind::differentDecks);
    EXPECT_TRUE(refused.error->localizedDescription().contains("more than 63 times"))
        << qPrintable(refused.error->localizedDescription());
    EXPECT_EQ(files(), before);

    sources.removeLast();
    const SessionMergeResult merged = SessionMerger::mergeAllNow(sources);
    ASSERT_FALSE(merged.error);
    EXPECT_EQ(LectureSession::load(*merged.sessionJSONPath)->deckParts.size(), SessionDeckParts::maximumParts - 1);
}

TEST_F(SessionDeckPartsFiles, ASplitKeepsEachHalfOnItsDecks)
{
    const QString source = write("joined", twoDecks());
    const struct {
        double at;
        std::optional<QString> secondDeck;
        qsizetype firstHalfParts;
        // The second half: its parts, and its first page's ink at 0 s.
        qsizetype secondHalfParts;
        QList<double> secondInkAtStart;
    } cases[] = {
        { 3, "/decks/a.pdf", 0, 1, { 0.2 } },
        { 7, "/decks/b.pdf", 1, 0, { 0.8 } }, // never the first deck's ink, though both inked page 0
        { 5, "/decks/b.pdf", 1, 0, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        std::optional<QString> thumbnailDeck;
        QList<SessionTimedEvent> thumbnailEvents;
        const SessionSplitResult result = SessionSplitter::splitNow(source, c.at,
            [&](const QList<SessionTimedEvent>& events, const std::optional<QString>& deck, const QString&) {
                thumbnailEvents = events;
                thumbnailDeck = deck;
                return std::optional<QString>();
            });
        ASSERT_FALSE(result.error);
        const LectureSession first = *LectureSession::load(result.parts->first);
        const LectureSession second = *LectureSession::load(result.parts->second);
        EXPECT_EQ(first.sourceURL, "/decks/a.pdf");
        ASSERT_EQ(first.deckParts.size(), c.firstHalfParts);
        if (c.firstHalfParts) {
            EXPECT_EQ(first.deckParts.first(), (SessionDeckPart { 4, 5.0, "/decks/b.pdf", "B" }));
        }
        EXPECT_EQ(second.sourceURL, c.secondDeck);
        EXPECT_EQ(thumbnailDeck, c.secondDeck) << "the thumbnail is drawn on the deck shown at the cut";
        ASSERT_EQ(second.deckParts.size(), c.secondHalfParts);
        if (c.secondHalfParts) {
            EXPECT_EQ(second.deckParts.first().sourceURL, "/decks/b.pdf");
            EXPECT_DOUBLE_EQ(second.deckParts.first().fromSeconds, 5 - c.at);
            EXPECT_EQ(second.events[second.deckParts.first().fromEvent].elapsedSeconds, 5 - c.at);
        }
        const QList<SessionTimedEvent> line = SessionDeckParts::pageLineEvents(second);
        QList<double> xs;
        for (const DrawnItem& item : SessionReplayComposer::composeShownPage(line, 0).currentPageDrawings())
            xs.append(xOf(item));
        EXPECT_EQ(xs, c.secondInkAtStart);
        // Both halves together still show each moment as the whole did.
        for (const double t : { 0.5, 3.0, 4.9, 5.5, 7.0, 9.0 }) {
            const LectureSession& half = t <= c.at ? first : second;
            const double local = t <= c.at ? t : t - c.at;
            const SessionReplayDrawingSnapshot whole
                = SessionReplayComposer::composeShownPage(SessionDeckParts::pageLineEvents(twoDecks()), t);
            const SessionReplayDrawingSnapshot part
                = SessionReplayComposer::composeShownPage(SessionDeckParts::pageLineEvents(half), local);
            EXPECT_EQ(SessionDeckParts::spans(half)[SessionDeckParts::partOfPage(part.slideIndex)].sourceURL,
                SessionDeckParts::spans(twoDecks())[SessionDeckParts::partOfPage(whole.slideIndex)].sourceURL)
                << "at " << t;
            EXPECT_EQ(SessionDeckParts::pageInPart(part.slideIndex), SessionDeckParts::pageInPart(whole.slideIndex))
                << "at " << t;
            EXPECT_EQ(part.currentPageDrawings().size(), whole.currentPageDrawings().size()) << "at " << t;
        }
    }
}
