#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/LectureSessionDirectReader.h>
#include <QuorlinLectureKit/Sessions/SessionFileReading.h>

#include "LectureEventsFixture.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// A small session in every form the writer makes, strokes with all of an item's members.
LectureSession writtenSession()
{
    LectureSession session;
    session.sourceURL = QStringLiteral("/tmp/deck.pdf");
    session.sourceBookmarkData = QByteArray("/tmp/deck.pdf");
    session.startedAt = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), QTimeZone::utc());
    session.title = QStringLiteral("강의 \"one\"");
    SerializedDrawnItem stroke;
    stroke.shape.points = { { 0.1, 0.2 }, { 0.125, 1e-5 }, { 1, 0 }, { 0.3333333333333333, 7.25e22 } };
    stroke.color = SerializedColor(1, 0.5, 0, 1);
    stroke.lineWidth = 0.004;
    SerializedDrawnItem marked = stroke;
    marked.shape.kind = SerializedShape::Kind::highlighter;
    marked.fillColor = SerializedColor(0, 0, 1, 0.25);
    marked.filled = true;
    marked.fillStyle = DrawFillStyle::crossHatch;
    marked.lineStyle = DrawLineStyle::dotted;
    marked.cornerRound = false;
    marked.opacity = 0.5;
    marked.fontName = QStringLiteral("Nanum Gothic");
    SerializedDrawnItem line = stroke;
    line.shape = SerializedShape {};
    line.shape.kind = SerializedShape::Kind::line;
    line.shape.from = { 0.1, 0.2 };
    line.shape.to = { 0.4, 0.2 };
    session.events
        = { { 0, SessionEvent::timer(SessionEvent::Kind::timerStarted) }, { 1.5, SessionEvent::slideChanged(3) },
              { 2, SessionEvent::drawingAdded(3, stroke) }, { 2.25, SessionEvent::drawingAdded(-1, marked) },
              { 3, SessionEvent::drawingAdded(3, line) }, { 4, SessionEvent::pageReplaced(3, { line, stroke }) },
              { 5, SessionEvent::bookmark(QStringLiteral("핵심"), SessionBookmarkCategory::important) },
              { 6, SessionEvent::pageCleared(3) }, { 7, SessionEvent::timer(SessionEvent::Kind::timerPaused) },
              { 8, SessionEvent::timer(SessionEvent::Kind::timerReset) } };
    session.audioFile = QStringLiteral("a.m4a");
    session.audioStartOffset = 0.125;
    session.tags = QStringList { QStringLiteral("x") };
    return session;
}

QByteArray sessionWithEvent(const QByteArray& event)
{
    return R"({"startedAt":"2025-03-14T09:26:53Z","events":[{"elapsedSeconds":1.5,"event":)" + event + "}]}";
}

QByteArray strokeWith(const QByteArray& members)
{
    return sessionWithEvent(R"({"drawingAdded":{"color":{"a":1,"b":0,"g":0,"r":1},"filled":false,"lineWidth":4,)"
                            R"("pageIndex":1,"shape":{"brush":{"_0":[[0.5,0.25]]}})"
        + members + "}}");
}

QByteArray strokeAt(const QByteArray& point)
{
    return sessionWithEvent(R"({"drawingAdded":{"color":{"a":1,"b":0,"g":0,"r":1},"filled":false,"lineWidth":4,)"
                            R"("pageIndex":1,"shape":{"brush":{"_0":[)"
        + point + "]}}}}");
}

// The direct reader gives what the document reader gives, or leaves the file to it; the
// session's own reader answers as the document reader does, failure text included.
::testing::AssertionResult readersAgree(const QByteArray& json)
{
    QString documentError;
    const std::optional<LectureSession> document = LectureSessionCoding::decodedFromDocument(json, &documentError);
    const std::optional<LectureSession> direct = LectureSessionCoding::decodedDirectly(json);
    if (direct && !document)
        return ::testing::AssertionFailure() << "only the direct reader read it (" << qPrintable(documentError) << ")";
    if (direct && !(*direct == *document))
        return ::testing::AssertionFailure() << "the readers read different sessions";
    QString error;
    const std::optional<LectureSession> session = LectureSession::decoded(json, &error);
    if (session.has_value() != document.has_value() || (session && !(*session == *document)))
        return ::testing::AssertionFailure() << "LectureSession::decoded differs from the document reader";
    if (!session && error != documentError)
        return ::testing::AssertionFailure()
            << "failure worded " << qPrintable(error) << " instead of " << qPrintable(documentError);
    return ::testing::AssertionSuccess();
}

TEST(LectureSessionDirectReader, WrittenSessionsReadDirectlyAsTheDocumentReaderReadsThem)
{
    const QByteArray indented = *writtenSession().encodedData();
    QByteArray compact = indented;
    compact.replace('\n', "").replace("    ", "");
    for (const QByteArray& json : { indented, compact, indented + "\n\n  " }) {
        EXPECT_TRUE(LectureSessionCoding::decodedDirectly(json)) << json.constData();
        EXPECT_TRUE(readersAgree(json)) << json.constData();
    }
    EXPECT_TRUE(*LectureSession::decoded(indented) == writtenSession());
}

// Forms a writer never makes but a file may hold: read the same by both, or left to the
// document reader.
TEST(LectureSessionDirectReader, UnusualFormsReadAsTheDocumentReaderReadsThem)
{
    const QList<QByteArray> cases {
        // Numbers.
        strokeAt("[0,1]"),
        strokeAt("[-0,-0.0]"),
        strokeAt("[0.0,1e-320]"),
        strokeAt("[1E+2,2e-2]"),
        strokeAt("[1e400,0]"),
        strokeAt("[1.,2]"),
        strokeAt("[01,2]"),
        strokeAt("[.5,2]"),
        strokeAt("[+1,2]"),
        strokeAt("[1e,2]"),
        strokeAt("[9223372036854775808,2]"),
        strokeAt("[-9223372036854775808,2]"),
        strokeAt("[0.1000000000000000055511151231257827021181583404541015625000000000000000001,2]"),
        strokeAt("[\"0.5\",1]"),
        strokeAt("[null,1]"),
        strokeAt("[0.5]"),
        strokeAt("[0.5,0.25,0.125]"),
        strokeAt("[0.5,0.25,[{}]]"),
        strokeAt("[0.5 , 0.25 ]"),
        strokeAt("[0.5,\t0.25\r\n]"),
        strokeAt("{}"),
        strokeAt("[0.5,0.25],"),
        strokeAt(""),
        // Indexes and times.
        sessionWithEvent(R"({"slideChanged":{"index":1.0}})"),
        sessionWithEvent(R"({"slideChanged":{"index":-0}})"),
        sessionWithEvent(R"({"slideChanged":{"index":1e2}})"),
        sessionWithEvent(R"({"slideChanged":{"index":9223372036854775807}})"),
        sessionWithEvent(R"({"slideChanged":{"index":9223372036854775808}})"),
        sessionWithEvent(R"({"slideChanged":{"index":null}})"),
        sessionWithEvent(R"({"slideChanged":{"index":"1"}})"),
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[{"elapsedSeconds":-0,"event":{"timerReset":{}}}]})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[{"elapsedSeconds":"1","event":{"timerReset":{}}}]})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[{"event":{"timerReset":{}}}]})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[{"elapsedSeconds":1,"elapsedSeconds":2,"event":{"timerReset":{}}}]})",
        // Members named twice, unknown, null or escaped.
        strokeWith(R"(,"lineWidth":5)"),
        strokeWith(R"(,"extra":[1,{"a":[true,false,null]},"x"])"),
        strokeWith(R"(,"fillColor":null,"opacity":null,"fontName":null,"cornerRound":null,"fillStyle":null)"),
        strokeWith(R"(,"fillColor":{"a":1,"b":0,"g":0})"),
        strokeWith(R"(,"fillStyle":"Solid")"),
        strokeWith(R"(,"fontName":"나눔")"),
        strokeWith(R"(,"fontName":"A \"B\"")"),
        strokeWith(R"(,"x":"\u00e9")"),
        strokeWith(",\"x\":\"\xff\""),
        strokeWith(",\"x\":\"\xed\xa0\x80\""),
        strokeWith(",\"x\":\"\x01\""),
        strokeWith(",\"x\":\"\xef\xbf\xbe\""),
        strokeWith(R"(,"\u006cineWidth":5)"),
        strokeWith(R"(,"x":)" + QByteArray(70, '[') + QByteArray(70, ']')),
        sessionWithEvent(R"({"drawingAdded":{"color":{"a":1,"b":0,"g":0,"r":1},"filled":false,"lineWidth":4,)"
                         R"("pageIndex":1,"shape":{"brush":{"_0":[]},"line":{"_0":[0,0],"_1":[1,1]}}}})"),
        sessionWithEvent(R"({"timerStarted":{},"unknown":{"timerPaused":1}})"),
        sessionWithEvent(R"({"timerStarted":{"x":[1,2]}})"),
        sessionWithEvent(R"({"timerStarted":[]})"),
        sessionWithEvent(R"({"timerStarted":{},"timerStarted":{}})"),
        sessionWithEvent(R"({"bookmark":{"title":"\ud83d\ude00","category":null}})"),
        // The top level.
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[],"title":"a","title":"b"})",
        R"({"startedAt":"2025-03-14T09:26:53Z","\u0065vents":[],"events":[]})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[],"title":"\u0041 \\ \/"})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[],"tags":["a",["b"]]})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[],"extra":{"deep":[[[]]]},"n":-0.0})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[],"title":tru})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[],"title":"a" "b"})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[],})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[]} x)",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[]}})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":{}})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":null})",
        R"({"startedAt":"2025-03-14T09:26:53Z"})",
        R"({"events":[]})",
        "\xef\xbb\xbf{\"startedAt\":\"2025-03-14T09:26:53Z\",\"events\":[]}",
        "{}",
        "[]",
        "",
        "   ",
        "{",
        "null",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[1]})",
        R"({"startedAt":"2025-03-14T09:26:53Z","events":[{},]})",
    };
    for (const QByteArray& json : cases)
        EXPECT_TRUE(readersAgree(json)) << json.constData();
}

// Every cut of a short written file, and a change of each of its bytes, is read alike (or
// refused alike, with the same words).
TEST(LectureSessionDirectReader, DamagedFilesReadAsTheDocumentReaderReadsThem)
{
    LectureSession session = writtenSession();
    session.events = { session.events[1], session.events[3] };
    QByteArray json = *session.encodedData();
    json.replace('\n', "").replace("    ", "");
    for (qsizetype length = 0; length < json.size(); ++length)
        ASSERT_TRUE(readersAgree(json.left(length))) << "cut at " << length;
    const QByteArray replacements(" \",}0\\\x80", 7);
    for (qsizetype at = 0; at < json.size(); ++at) {
        QByteArray changed = json;
        changed[at] = replacements[at % replacements.size()];
        ASSERT_TRUE(readersAgree(changed)) << "byte " << at << " changed: " << changed.constData();
    }
}

} // namespace

// A read no longer wanted (another session opened, or Quorlin quitting) stops at the next piece
// of the file instead of reading the rest of a long lecture.
TEST(SessionFileReading, AReadNoLongerWantedStopsAtTheNextPiece)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.json"));
    const QList<SessionTimedEvent> events
        = LectureEventsFixture::events(40000, 3600, LectureEventsFixture::Mix::lecture, 21);
    ASSERT_TRUE(LectureEventsFixture::write(path, events));
    ASSERT_GT(QFileInfo(path).size(), 4 << 20) << "several pieces long";

    int asked = 0;
    SessionReadFailure failure;
    const std::optional<LectureSession> read = SessionFileReading::read(path, failure, [&] {
        ++asked;
        return false;
    });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->events, events);
    const int pieces = asked;
    EXPECT_GE(pieces, 4);

    asked = 0;
    EXPECT_FALSE(SessionFileReading::read(path, failure, [&] { return ++asked > 1; }));
    EXPECT_LE(asked, 3) << "the first piece read, the second refused, and no whole-file reading after";
    EXPECT_LT(asked, pieces);
}
