#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/LectureSessionFileNames.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

QByteArray sessionJSONWithEvent(const QByteArray& event)
{
    return R"({"startedAt":"2025-03-14T09:26:53Z","events":[{"elapsedSeconds":1.5,"event":)" + event + "}]}";
}

SerializedDrawnItem shortRedLine()
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.from = { 0.1, 0.2 };
    item.shape.to = { 0.4, 0.2 };
    item.color = SerializedColor(1, 0, 0, 1);
    item.lineWidth = 4;
    return item;
}

// The eight event forms of a session file, each read and then written back to the same JSON.
TEST(SessionCoding, EveryEventFormReadsAndWritesBack)
{
    const QList<std::pair<QByteArray, SessionEvent>> cases {
        { R"({"timerStarted":{}})", SessionEvent::timer(SessionEvent::Kind::timerStarted) },
        { R"({"slideChanged":{"index":1}})", SessionEvent::slideChanged(1) },
        { R"({"drawingAdded":{"color":{"a":1,"b":0,"g":0,"r":1},"filled":false,"lineWidth":4,"pageIndex":1,)"
          R"("shape":{"line":{"_0":[0.1,0.2],"_1":[0.4,0.2]}}}})",
            SessionEvent::drawingAdded(1, shortRedLine()) },
        { R"({"pageReplaced":{"items":[{"color":{"a":1,"b":0,"g":0,"r":1},"filled":false,"lineWidth":4,)"
          R"("shape":{"line":{"_0":[0.1,0.2],"_1":[0.4,0.2]}}}],"pageIndex":1}})",
            SessionEvent::pageReplaced(1, { shortRedLine() }) },
        { R"({"bookmark":{"category":"important","title":"Key point"}})",
            SessionEvent::bookmark(QStringLiteral("Key point"), SessionBookmarkCategory::important) },
        { R"({"pageCleared":{"pageIndex":1}})", SessionEvent::pageCleared(1) },
        { R"({"timerPaused":{}})", SessionEvent::timer(SessionEvent::Kind::timerPaused) },
        { R"({"timerReset":{}})", SessionEvent::timer(SessionEvent::Kind::timerReset) },
    };
    for (const auto& [json, expected] : cases) {
        QString error;
        const std::optional<LectureSession> session = LectureSession::decoded(sessionJSONWithEvent(json), &error);
        ASSERT_TRUE(session) << json.constData() << ": " << qPrintable(error);
        ASSERT_EQ(session->events.size(), 1);
        EXPECT_EQ(session->events[0].event, expected) << json.constData();
        EXPECT_EQ(session->events[0].elapsedSeconds, 1.5);

        const std::optional<QByteArray> written = session->encodedData();
        ASSERT_TRUE(written);
        const QJsonObject root = QJsonDocument::fromJson(*written).object();
        const QJsonObject event = root.value("events").toArray().at(0).toObject().value("event").toObject();
        EXPECT_EQ(event, QJsonDocument::fromJson(json).object()) << json.constData();
    }
}

TEST(SessionCoding, BrokenFilesFailWhole)
{
    const QByteArray valid = R"({"startedAt":"2025-03-14T09:26:53Z","events":[]})";
    ASSERT_TRUE(LectureSession::decoded(valid));
    const QList<std::pair<QByteArray, QString>> cases {
        { sessionJSONWithEvent(R"({"timerStarted":{},"timerPaused":{}})"), "Invalid number of keys found, expected one." },
        { sessionJSONWithEvent(R"({"other":{}})"), "Invalid number of keys found, expected one." },
        { sessionJSONWithEvent(R"({"bookmark":{"title":"","category":"Note"}})"), "invalid String value Note" },
        { sessionJSONWithEvent(R"({"timerStarted":null})"), "dictionary" },
        { sessionJSONWithEvent(R"({"timerStarted":3})"), "dictionary" },
        { R"({"startedAt":"2025-03-14T09:26:53.700Z","events":[]})", "ISO8601" },
        { R"({"startedAt":"2025-03-14T09:26:53Z","events":[],"sourceBookmarkData":"ab$="})", "Base64" },
        { R"({"startedAt":"2025-03-14T09:26:53Z","events":[],"sourceBookmarkData":"abc"})", "Base64" },
        { sessionJSONWithEvent(R"({"drawingAdded":{"color":{"a":1,"b":0,"g":0,"r":1},"filled":false,"lineWidth":4,)"
                           R"("pageIndex":0,"shape":{"line":{"_0":[0.1],"_1":[0.4,0.2]}}}})"),
            "end before value" },
        { sessionJSONWithEvent(R"({"slideChanged":{"index":1.5}})"), "does not fit" },
        { sessionJSONWithEvent(R"({"slideChanged":{"index":9223372036854775808}})"), "does not fit" },
        { sessionJSONWithEvent(R"({"slideChanged":{"index":1e30}})"), "does not fit" },
        { sessionJSONWithEvent(R"({"slideChanged":{}})"), "No value associated with key \"index\"" },
        { R"({"events":[]})", "startedAt" },
        { R"({"startedAt":"2025-03-14T09:26:53Z"})", "events" },
        { R"([1,2])", "dictionary" },
        { "{", "not valid JSON" },
    };
    for (const auto& [json, message] : cases) {
        QString error;
        EXPECT_FALSE(LectureSession::decoded(json, &error)) << json.constData();
        EXPECT_TRUE(error.contains(message)) << json.constData() << " -> " << qPrintable(error);
    }
}

TEST(SessionCoding, WholeNumbersKeepEveryDigit)
{
    for (const qint64 index :
        { Q_INT64_C(9223372036854775807), Q_INT64_C(-9223372036854775807) - 1, Q_INT64_C(9007199254740993) }) {
        const QByteArray json = sessionJSONWithEvent("{\"slideChanged\":{\"index\":" + QByteArray::number(index) + "}}");
        const std::optional<LectureSession> session = LectureSession::decoded(json);
        ASSERT_TRUE(session) << json.constData();
        EXPECT_EQ(session->events[0].event.index, index);
        EXPECT_EQ(LectureSession::decoded(*session->encodedData())->events[0].event.index, index);
    }
}

TEST(SessionCoding, NullAndUnknownMembersReadAsAbsent)
{
    const QByteArray json = R"({"startedAt":"2025-03-14T10:26:53+01:00","events":[
        {"elapsedSeconds":2,"event":{"timerStarted":{"x":1}}},
        {"elapsedSeconds":1,"event":{"bookmark":{"title":"","category":null},"unknown":{}}}],
        "title":null,"audioFile":null,"extra":5})";
    QString error;
    const std::optional<LectureSession> session = LectureSession::decoded(json, &error);
    ASSERT_TRUE(session) << qPrintable(error);
    EXPECT_EQ(session->startedAt, utc(2025, 3, 14, 9, 26, 53));
    EXPECT_FALSE(session->title);
    EXPECT_FALSE(session->audioFile);
    EXPECT_FALSE(session->events[1].event.category);
    // The last event's time, not the largest.
    EXPECT_EQ(session->duration(), 1.0);
    const QJsonObject written = QJsonDocument::fromJson(*session->encodedData()).object();
    EXPECT_EQ(written.keys(), (QStringList { "events", "startedAt" }));
}

// A session that runs past its last event stores its length; one that ends with its last event
// is written as it always was. Both readers (the direct one and the document one) agree.
TEST(SessionCoding, ALengthPastTheLastEventIsStoredAndReadBack)
{
    struct Case {
        const char* name;
        double runsUntil;
        std::optional<double> stored;
    };
    const Case cases[] = {
        { "recorded past its last event", 22.5, 22.5 },
        { "ended by its last event", 12.1, std::nullopt },
        { "an end before the last event", 3.0, std::nullopt },
        { "not a number", std::nan(""), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LectureSession session;
        session.startedAt = utc(2025, 3, 14, 9, 26, 53);
        session.events = { { 0.5, SessionEvent::slideChanged(1) }, { 12.1, SessionEvent::bookmark("b", std::nullopt) } };
        session.setDuration(c.runsUntil);
        EXPECT_EQ(session.storedDuration, c.stored);
        EXPECT_EQ(session.duration(), c.stored.value_or(12.1));
        const std::optional<QByteArray> json = session.encodedData();
        ASSERT_TRUE(json);
        EXPECT_EQ(QJsonDocument::fromJson(*json).object().contains("duration"), c.stored.has_value());
        const std::optional<LectureSession> read = LectureSession::decoded(*json);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, session);
        // The same through the document reader alone (escaped text sends a file there).
        QByteArray escaped = *json;
        escaped.replace(R"("b")", R"("\u0062")");
        const std::optional<LectureSession> readWhole = LectureSession::decoded(escaped);
        ASSERT_TRUE(readWhole);
        EXPECT_EQ(readWhole->duration(), session.duration());
    }
    // Without events the stored length is the whole length.
    LectureSession quiet;
    quiet.setDuration(4.0);
    EXPECT_EQ(quiet.duration(), 4.0);
    // A stored length that is not a number breaks the file like any other member.
    QString error;
    EXPECT_FALSE(LectureSession::decoded(R"({"startedAt":"2025-03-14T09:26:53Z","events":[],"duration":"long"})", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SessionCoding, WholeRecordRoundTripsWithSortedIndentedOutput)
{
    LectureSession session;
    session.sourceURL = QStringLiteral("/tmp/deck.pdf");
    session.sourceBookmarkData = QByteArray("\x00\x01\xfe", 3);
    session.sourceName = QStringLiteral("deck.pdf");
    session.startedAt = utc(2024, 3, 5, 9, 7, 2, 700);
    session.endedAt = utc(2024, 3, 5, 9, 17, 2);
    SerializedDrawnItem text;
    text.shape.kind = SerializedShape::Kind::text;
    text.shape.from = { 0.5, 0.25 };
    text.shape.content = QStringLiteral("안녕 \"quoted\"");
    text.shape.size = 0.04;
    text.color = SerializedColor(0.1, 0.2, 0.3, 0.4);
    text.fillColor = SerializedColor(1, 1, 1, 1);
    text.fillStyle = DrawFillStyle::crossHatch;
    text.lineStyle = DrawLineStyle::dotted;
    text.cornerRound = false;
    text.opacity = 0.5;
    text.fontName = QStringLiteral("Nanum Gothic");
    SerializedDrawnItem stamp = shortRedLine();
    stamp.shape = SerializedShape {};
    stamp.shape.kind = SerializedShape::Kind::numberStamp;
    stamp.shape.from = { 0.5, 0.5 };
    stamp.shape.number = -7;
    stamp.shape.size = 0.02;
    SerializedDrawnItem stroke = shortRedLine();
    stroke.shape = SerializedShape {};
    stroke.shape.points = { { 0.1, 0.1 }, { 0.12, 0.11 } };
    session.events = { { 0.0, SessionEvent::pageReplaced(0, { text, stamp, stroke }) },
        { 0.25, SessionEvent::bookmark(QString(), std::nullopt) }, { 3.0, SessionEvent::drawingAdded(2, stroke) } };
    session.audioFile = QStringLiteral("a.m4a");
    session.audioStartOffset = 0.125;
    session.thumbnailFile = QStringLiteral("a.png");
    session.title = QStringLiteral("Lecture");
    session.tags = QStringList { QStringLiteral("x"), QString() };

    const std::optional<QByteArray> bytes = session.encodedData();
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->contains("\"startedAt\": \"2024-03-05T09:07:02Z\"")) << bytes->constData();
    EXPECT_LT(bytes->indexOf("\"audioFile\""), bytes->indexOf("\"audioStartOffset\""));
    EXPECT_LT(bytes->indexOf("\"tags\""), bytes->indexOf("\"thumbnailFile\""));
    EXPECT_FALSE(bytes->contains("null"));
    const std::optional<LectureSession> back = LectureSession::decoded(*bytes);
    ASSERT_TRUE(back);
    LectureSession expected = session;
    expected.startedAt = utc(2024, 3, 5, 9, 7, 2); // whole seconds only
    EXPECT_TRUE(*back == expected);
}

TEST(SessionCoding, NonFiniteNumbersAreNotWrittenAndKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.json");
    LectureSession session;
    session.startedAt = utc(2025, 3, 14, 9, 26, 53);
    ASSERT_TRUE(session.write(path));
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const double bad[] = { std::nan(""), std::numeric_limits<double>::infinity() };
    for (const double value : bad) {
        LectureSession broken = session;
        SerializedDrawnItem item = shortRedLine();
        item.shape.to.x = value;
        broken.events = { { 1.0, SessionEvent::drawingAdded(0, item) } };
        QString error;
        EXPECT_FALSE(broken.encodedData(&error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(broken.write(path));
        broken.events = { { value, SessionEvent::slideChanged(1) } };
        EXPECT_FALSE(broken.write(path));
    }
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "s.json" });
}

TEST(SessionCoding, OutsideFilesAreReadUpToTheLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(LectureSession::maximumFileSize + 1));
    file.close();
    QString error;
    EXPECT_FALSE(LectureSession::load(path, &error));
    EXPECT_TRUE(error.contains("larger than 256 MiB")) << qPrintable(error);
    EXPECT_FALSE(LectureSession::load(dir.filePath("missing.json"), &error));
}

TEST(SessionFileNames, StemsAndSidecars)
{
    EXPECT_EQ(LectureSessionFileNames::sessionStem(utc(2024, 3, 5, 9, 7, 2, 700)), "session-2024-03-05T09-07-02Z");
    EXPECT_EQ(
        LectureSessionFileNames::sessionStem(utc(2024, 3, 5, 9, 7, 2), QString()), "session-2024-03-05T09-07-02Z");
    EXPECT_EQ(LectureSessionFileNames::sessionStem(utc(2024, 3, 5, 9, 7, 2), QStringLiteral("s")),
        "session-2024-03-05T09-07-02Z-s");
    EXPECT_EQ(LectureSessionFileNames::transcriptPath("/f/x.y.json"), "/f/x.y.transcript.json");
    EXPECT_EQ(LectureSessionFileNames::transcriptPath("/f/session-2024-03-05T09-07-02Z.json"),
        "/f/session-2024-03-05T09-07-02Z.transcript.json");

    QTemporaryDir dir;
    const QString json = dir.filePath("s.json");
    LectureSession session;
    EXPECT_FALSE(session.audioPath(json, false));
    QFile(dir.filePath("s.m4a")).open(QIODevice::WriteOnly); // beside it, but not named
    EXPECT_FALSE(session.audioPath(json, false));
    session.audioFile = QStringLiteral("s.m4a");
    session.thumbnailFile = QStringLiteral("gone.png");
    EXPECT_EQ(session.thumbnailPath(json, false), dir.filePath("gone.png"));
    EXPECT_FALSE(session.thumbnailPath(json, true));
    EXPECT_EQ(session.sidecarPaths(json, true, true), QStringList { dir.filePath("s.m4a") });
    EXPECT_EQ(session.sidecarPaths(json, false, true),
        (QStringList { dir.filePath("s.m4a"), dir.filePath("gone.png"), dir.filePath("s.transcript.json") }));
    QFile(dir.filePath("s.transcript.json")).open(QIODevice::WriteOnly);
    session.removeSidecars(json, false);
    EXPECT_FALSE(QFile::exists(dir.filePath("s.m4a")));
    EXPECT_TRUE(QFile::exists(dir.filePath("s.transcript.json")));
    session.removeSidecars(json, true);
    EXPECT_FALSE(QFile::exists(dir.filePath("s.transcript.json")));
}

} // namespace
