#include <QuorlinLectureKit/Library/SessionLibraryCSV.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <FileContents.h>

#include <gtest/gtest.h>

namespace {

SessionLibraryCSVRow exampleRow()
{
    SessionLibraryCSVRow row;
    row.fileName = QStringLiteral("session-2024-03-05T09-07-02Z.json");
    row.customTitle = QStringLiteral("Week 3, Intro");
    row.sourceName = QStringLiteral("Calculus");
    row.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), QTimeZone::utc());
    row.duration = 3725.9;
    row.counts = { 12, 40, 2 };
    row.hasAudio = true;
    row.tags = { QStringLiteral("exam"), QStringLiteral("ch3") };
    return row;
}

SerializedDrawnItem dot()
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::line;
    item.shape.to = { 1, 1 };
    item.lineWidth = 1;
    return item;
}

} // namespace

TEST(SessionLibraryCSV, TheListsExampleRowIsWrittenAsItStands)
{
    EXPECT_EQ(SessionLibraryCSV::line(exampleRow()),
        QStringLiteral("session-2024-03-05T09-07-02Z.json,Week 3; Intro,Calculus,2024-03-05T09:07:02Z,3725.90,12,40,2,"
                       "true,exam|ch3"));
}

TEST(SessionLibraryCSV, FieldsAreQuotedOnlyWhenTheyMustBeAndFormulasAreDefused)
{
    const struct {
        const char* what;
        void (*change)(SessionLibraryCSVRow&);
        const char* expected;
    } cases[] = {
        { "comma in a tag",
            [](SessionLibraryCSVRow& r) {
                r.tags = { QStringLiteral("a,b"), QStringLiteral("c") };
            },
            "session-2024-03-05T09-07-02Z.json,Week 3; Intro,Calculus,2024-03-05T09:07:02Z,3725.90,12,40,2,true,"
            "\"a,b|c\"" },
        { "comma in a file name", [](SessionLibraryCSVRow& r) { r.fileName = QStringLiteral("x,y.json"); },
            "\"x,y.json\",Week 3; Intro,Calculus,2024-03-05T09:07:02Z,3725.90,12,40,2,true,exam|ch3" },
        { "line feed and quote in a title",
            [](SessionLibraryCSVRow& r) { r.customTitle = QStringLiteral("Say \"hi\"\nthere"); },
            "session-2024-03-05T09-07-02Z.json,\"Say \"\"hi\"\"\nthere\",Calculus,2024-03-05T09:07:02Z,3725.90,12,40,"
            "2,true,exam|ch3" },
        { "formula title", [](SessionLibraryCSVRow& r) { r.customTitle = QStringLiteral("=cmd|' /C calc'!A0"); },
            "session-2024-03-05T09-07-02Z.json,'=cmd|' /C calc'!A0,Calculus,2024-03-05T09:07:02Z,3725.90,12,40,2,true,"
            "exam|ch3" },
        { "formula deck and tags",
            [](SessionLibraryCSVRow& r) {
                r.customTitle.reset();
                r.sourceName = QStringLiteral("+1, really");
                r.tags = { QStringLiteral("-x"), QStringLiteral("@y") };
            },
            "session-2024-03-05T09-07-02Z.json,'+1; really,'+1; "
            "really,2024-03-05T09:07:02Z,3725.90,12,40,2,true,'-x|@y" },
        { "empty title with a deck name", [](SessionLibraryCSVRow& r) { r.customTitle = QString(); },
            "session-2024-03-05T09-07-02Z.json,,Calculus,2024-03-05T09:07:02Z,3725.90,12,40,2,true,exam|ch3" },
        { "no title, no deck, no tags, no audio",
            [](SessionLibraryCSVRow& r) {
                r.customTitle.reset();
                r.sourceName.reset();
                r.tags.clear();
                r.hasAudio = false;
                r.duration = 0;
            },
            "session-2024-03-05T09-07-02Z.json,,,2024-03-05T09:07:02Z,0.00,12,40,2,false," },
    };
    for (const auto& c : cases) {
        SessionLibraryCSVRow row = exampleRow();
        c.change(row);
        EXPECT_EQ(SessionLibraryCSV::line(row), QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST(SessionLibraryCSV, FilesHoldTheHeaderAndRowsWithoutATrailingLineFeed)
{
    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("empty.csv"));
    ASSERT_TRUE(SessionLibraryCSV::write({}, empty));
    EXPECT_EQ(QuorlinTest::fileContents(empty), QByteArray(SessionLibraryCSV::header));

    const QString two = folder.filePath(QStringLiteral("two.csv"));
    ASSERT_TRUE(SessionLibraryCSV::write({ exampleRow(), exampleRow() }, two));
    const QByteArray text = QuorlinTest::fileContents(two);
    EXPECT_EQ(text.count('\n'), 2);
    EXPECT_FALSE(text.endsWith('\n'));

    // A folder that does not exist: false, nothing written.
    EXPECT_FALSE(SessionLibraryCSV::write({}, folder.filePath(QStringLiteral("no/such/list.csv"))));
}

TEST(SessionLibraryCSV, CountsComeFromTheSessionFileAndAnUnreadableFileGivesNoRow)
{
    QTemporaryDir folder;
    const struct {
        int added;
        int replacedWith;
        qint64 drawings;
    } cases[] = { { 3, 5, 5 }, { 5, 2, 5 } };
    for (const auto& c : cases) {
        LectureSession session;
        session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
        session.events.append({ 0.5, SessionEvent::slideChanged(1) });
        for (int i = 0; i < c.added; ++i)
            session.events.append({ 1.0 + i, SessionEvent::drawingAdded(1, dot()) });
        session.events.append(
            { 20.0, SessionEvent::pageReplaced(1, QList<SerializedDrawnItem>(c.replacedWith, dot())) });
        session.events.append({ 21.0, SessionEvent::bookmark(QStringLiteral("b"), std::nullopt) });
        const QString path = folder.filePath(QStringLiteral("s%1.json").arg(c.added));
        ASSERT_TRUE(session.write(path));
        const std::optional<SessionLibraryCSVRow> row = SessionLibraryCSV::row(path, exampleRow());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->counts, (SessionEventStatistics { 1, c.drawings, 1 })) << c.added << " + " << c.replacedWith;
    }
    EXPECT_FALSE(SessionLibraryCSV::row(folder.filePath(QStringLiteral("gone.json")), exampleRow()));
}
