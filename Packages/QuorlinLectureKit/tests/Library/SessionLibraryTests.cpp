#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Folder {
    QTemporaryDir dir;
    SessionLibrary library { [this] { return std::optional<QUrl>(QUrl::fromLocalFile(dir.path())); } };

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    LectureSession write(const QString& name, LectureSession session)
    {
        EXPECT_TRUE(session.write(path(name)));
        return session;
    }

    static LectureSession session(const QDateTime& start, double duration)
    {
        LectureSession session;
        session.startedAt = start;
        session.events = { { 0.0, SessionEvent::slideChanged(0) }, { duration, SessionEvent::slideChanged(1) } };
        return session;
    }

    const SessionLibrary::Entry* entry(const QString& name) const
    {
        for (const SessionLibrary::Entry& each : library.entries()) {
            if (each.name == name)
                return &each;
        }
        return nullptr;
    }
};

QStringList names(const QList<SessionLibrary::Entry>& entries)
{
    QStringList result;
    for (const auto& entry : entries)
        result.append(entry.name);
    return result;
}

const QDateTime march5 = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2));

TEST(SessionLibrary, ListsSessionsNewestFirstAndLeavesOutTranscriptsAndOtherJSON)
{
    Folder folder;
    folder.write("a.json", Folder::session(march5, 10));
    folder.write("b.JSON", Folder::session(march5.addDays(1), 10));
    folder.write("c.json", Folder::session(march5, 10)); // same start as a: listing order kept
    QFile::copy(folder.path("a.json"), folder.path("sub.json.bak"));
    ASSERT_TRUE(QDir(folder.dir.path()).mkdir("nested"));
    folder.write("nested/d.json", Folder::session(march5.addDays(2), 10));
    QFile transcript(folder.path("a.transcript.json"));
    ASSERT_TRUE(transcript.open(QIODevice::WriteOnly));
    transcript.write(R"({"locale":"en-US","sessionName":"a","createdAt":"2024-03-05T09:00:00Z","segments":[]})");
    transcript.close();
    QFile junk(folder.path("notes.json"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("[1, 2]");
    junk.close();

    folder.library.refresh();
    EXPECT_EQ(names(folder.library.entries()), (QStringList { "b.JSON", "a.json", "c.json" }));

    const auto statistics = folder.library.statistics();
    EXPECT_EQ(statistics.totalSessions, 3);
    EXPECT_DOUBLE_EQ(statistics.totalDuration, 30);
    EXPECT_DOUBLE_EQ(statistics.averageDuration, 10);
}

TEST(SessionLibrary, AFifoNamedLikeASessionIsNeverOpened)
{
    Folder folder;
    folder.write("a.json", Folder::session(march5, 10));
    const QString fifo = folder.path("session-2025-01-01T10-00-03Z.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path("a.transcript.json")).constData(), 0600), 0);
    folder.library.refreshInBackground();
    const bool listed = QuorlinTest::waitUntil([&] { return !folder.library.isLoading(); });
    if (!listed) {
        // Let a blocked reader go before failing.
        for (const QString& each : { fifo, folder.path("a.transcript.json") }) {
            const int writer = ::open(QFile::encodeName(each).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    }
    ASSERT_TRUE(listed) << "the list waited for the FIFO";
    EXPECT_EQ(names(folder.library.entries()), QStringList { "a.json" });
    std::optional<LectureSession> loaded = LectureSession::load(fifo);
    EXPECT_FALSE(loaded);
}

TEST(SessionLibrary, WithoutAFolderTheListIsEmpty)
{
    SessionLibrary library([] { return std::optional<QUrl>(); });
    library.refresh();
    EXPECT_TRUE(library.entries().isEmpty());
    EXPECT_DOUBLE_EQ(library.statistics().averageDuration, 0);
    EXPECT_TRUE(library.allTags().isEmpty());
}

TEST(SessionLibrary, ABackgroundRefreshListsTheSameSessionsAndPublishesThemOnTheGUIThread)
{
    Folder folder;
    folder.write("a.json", Folder::session(march5, 10));
    folder.write("b.json", Folder::session(march5.addDays(1), 20));
    QFile junk(folder.path("notes.json"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("[1, 2]");
    junk.close();

    QList<QThread*> publishedOn;
    QList<QStringList> published;
    QObject::connect(&folder.library, &SessionLibrary::entriesChanged, [&] {
        publishedOn.append(QThread::currentThread());
        published.append(names(folder.library.entries()));
    });
    QSignalSpy loading(&folder.library, &SessionLibrary::loadingChanged);

    folder.library.refreshInBackground();
    EXPECT_TRUE(folder.library.isLoading());
    ASSERT_TRUE(SessionLibrary::waitForBackgroundReads(QuorlinTest::loadedMachineCeilingMs));
    EXPECT_TRUE(folder.library.entries().isEmpty()) << "nothing changes before the event loop publishes";
    EXPECT_TRUE(published.isEmpty());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !folder.library.isLoading(); }));
    EXPECT_EQ(published, (QList<QStringList> { { "b.json", "a.json" } }));
    EXPECT_EQ(publishedOn, (QList<QThread*> { QCoreApplication::instance()->thread() }));
    EXPECT_EQ(loading.count(), 2) << "loading on, then off";
    EXPECT_DOUBLE_EQ(folder.library.statistics().totalDuration, 30);

    // A caller that needs the list now can finish the read in place.
    folder.write("c.json", Folder::session(march5.addDays(2), 5));
    folder.library.refreshInBackground();
    folder.library.finishPendingRefresh();
    EXPECT_FALSE(folder.library.isLoading());
    EXPECT_EQ(names(folder.library.entries()), (QStringList { "c.json", "b.json", "a.json" }));
    QCoreApplication::processEvents();
    EXPECT_EQ(published.size(), 2) << "the finished read is published once";
}

TEST(SessionLibrary, ALaterRefreshDropsTheResultOfAnEarlierBackgroundRefresh)
{
    // The earlier read has finished but is not yet published when the later refresh starts: its
    // list (of the folder chosen before) must never show.
    QTemporaryDir before;
    Folder folder;
    ASSERT_TRUE(Folder::session(march5, 10).write(QDir(before.path()).filePath("old.json")));
    folder.write("new.json", Folder::session(march5, 10));

    const struct {
        const char* name;
        bool laterInBackground;
    } cases[] = { { "later background refresh", true }, { "later immediate refresh", false } };
    for (const auto& c : cases) {
        QString chosen = before.path();
        SessionLibrary library([&chosen] { return std::optional<QUrl>(QUrl::fromLocalFile(chosen)); });
        QList<QStringList> published;
        QObject::connect(
            &library, &SessionLibrary::entriesChanged, [&] { published.append(names(library.entries())); });

        library.refreshInBackground();
        ASSERT_TRUE(SessionLibrary::waitForBackgroundReads(QuorlinTest::loadedMachineCeilingMs)) << c.name;
        chosen = folder.dir.path();
        if (c.laterInBackground)
            library.refreshInBackground();
        else
            library.refresh();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !library.isLoading(); })) << c.name;
        ASSERT_TRUE(SessionLibrary::waitForBackgroundReads(QuorlinTest::loadedMachineCeilingMs));
        QCoreApplication::processEvents();
        EXPECT_EQ(published, (QList<QStringList> { { "new.json" } })) << c.name;
        EXPECT_EQ(names(library.entries()), (QStringList { "new.json" })) << c.name;
    }
}

TEST(SessionLibrary, ARefreshShowsFilesChangedOutsideAndSideFilesAsTheyAreNow)
{
    // Unchanged files are not decoded again; changed ones (and the side files) must still show
    // their current state.
    Folder folder;
    LectureSession session = Folder::session(march5, 10);
    session.title = "Old";
    session.audioFile = "a.m4a";
    folder.write("a.json", session);
    QFile audio(folder.path("a.m4a"));
    ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
    audio.close();
    folder.write("broken.json", Folder::session(march5, 10));
    folder.library.refresh();
    ASSERT_TRUE(folder.entry("a.json"));
    EXPECT_EQ(folder.entry("a.json")->customTitle, "Old");
    EXPECT_TRUE(folder.entry("a.json")->hasAudio);
    EXPECT_TRUE(folder.entry("broken.json"));

    session.title = "Renamed elsewhere";
    session.events.append({ 42.0, SessionEvent::slideChanged(2) });
    ASSERT_TRUE(session.write(folder.path("a.json")));
    ASSERT_TRUE(QFile::remove(folder.path("a.m4a")));
    QFile broken(folder.path("broken.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{");
    broken.close();
    folder.library.refreshInBackground();
    folder.library.finishPendingRefresh();
    ASSERT_TRUE(folder.entry("a.json"));
    EXPECT_EQ(folder.entry("a.json")->customTitle, "Renamed elsewhere");
    EXPECT_DOUBLE_EQ(folder.entry("a.json")->duration, 42.0);
    EXPECT_FALSE(folder.entry("a.json")->hasAudio);
    EXPECT_FALSE(folder.entry("broken.json")) << "a file that no longer decodes leaves the list";
}

TEST(SessionLibrary, ALibraryGoneBeforeItsBackgroundReadEndsIsLeftAlone)
{
    Folder folder;
    folder.write("a.json", Folder::session(march5, 10));
    {
        SessionLibrary library([&folder] { return std::optional<QUrl>(QUrl::fromLocalFile(folder.dir.path())); });
        library.refreshInBackground();
    }
    EXPECT_TRUE(SessionLibrary::waitForBackgroundReads(QuorlinTest::loadedMachineCeilingMs));
    QCoreApplication::processEvents();
}

TEST(SessionLibrary, TheListWrittenAsCSVOnAWorkerAnswersOnTheGUIThreadAndNeverAfterTheLibraryIsGone)
{
    Folder folder;
    folder.write("a.json", Folder::session(march5, 10));
    folder.library.refresh();
    const QString csv = folder.path("list.csv");
    QList<QThread*> answeredOn;
    QList<bool> answers;
    folder.library.exportCSVInBackground(csv, [&](bool written) {
        answeredOn.append(QThread::currentThread());
        answers.append(written);
    });
    ASSERT_TRUE(SessionLibrary::waitForBackgroundReads(QuorlinTest::loadedMachineCeilingMs));
    EXPECT_TRUE(answers.isEmpty()) << "the answer comes through the event loop";
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<bool> { true });
    EXPECT_EQ(answeredOn, (QList<QThread*> { QCoreApplication::instance()->thread() }));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("a.json,"));

    // A library gone before the write ends: the file is still written whole, nobody is called.
    const QString second = folder.path("second.csv");
    bool called = false;
    {
        SessionLibrary library([&folder] { return std::optional<QUrl>(QUrl::fromLocalFile(folder.dir.path())); });
        library.refresh();
        library.exportCSVInBackground(second, [&](bool) { called = true; });
    }
    ASSERT_TRUE(SessionLibrary::waitForBackgroundReads(QuorlinTest::loadedMachineCeilingMs));
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_TRUE(QFile::exists(second));
}

TEST(SessionLibrary, TitlesAndSubtitles)
{
    Folder folder;
    folder.write("long.json", Folder::session(march5, 3725.9));
    LectureSession named = Folder::session(march5.addSecs(60), 0);
    named.sourceName = "Deck.pdf";
    folder.write("named.json", named);
    LectureSession titled = named;
    titled.title = " ";
    titled.startedAt = march5.addSecs(120);
    folder.write("titled.json", titled);
    folder.library.refresh();

    EXPECT_EQ(folder.entry("long.json")->subtitle(), QString::fromUtf8("03/05 09:07 · 62:05"));
    EXPECT_EQ(folder.entry("long.json")->displayTitle(), "2024-03-05 09:07");
    EXPECT_EQ(folder.entry("named.json")->displayTitle(), "Deck.pdf");
    EXPECT_TRUE(folder.entry("named.json")->subtitle().endsWith(QString::fromUtf8(" · 00:00")));
    EXPECT_EQ(folder.entry("titled.json")->displayTitle(), " ");
}

TEST(SessionLibrary, SearchMatchesTitlesAndTagsIgnoringCaseAndOuterBlanks)
{
    Folder folder;
    LectureSession calculus = Folder::session(march5, 1);
    calculus.title = "Calculus (math)";
    folder.write("calculus.json", calculus);
    LectureSession exam = Folder::session(march5.addSecs(1), 1);
    exam.title = "Exam";
    folder.write("exam.json", exam);
    LectureSession tagged = Folder::session(march5.addSecs(2), 1);
    tagged.sourceName = "Physics.pdf";
    tagged.tags = QStringList { "midterm exam" };
    folder.write("tagged.json", tagged);
    folder.library.refresh();

    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        { "", { "tagged.json", "exam.json", "calculus.json" } },
        { "  Math\t", { "calculus.json" } },
        { "#Exam", { "tagged.json" } },
        { "exam", { "tagged.json", "exam.json" } },
        { "physics", { "tagged.json" } },
        { "# exam", { "tagged.json" } },
        { "#nothing", {} },
    };
    for (const auto& c : cases) {
        folder.library.setSearchText(QString::fromUtf8(c.query));
        EXPECT_EQ(names(folder.library.filteredEntries()), c.expected) << c.query;
        EXPECT_EQ(folder.library.statistics().totalSessions, 3) << "totals always count every session";
    }
}

TEST(SessionLibrary, TagEditsAreTrimmedAndEmptyOnesDropped)
{
    Folder folder;
    folder.write("s.json", Folder::session(march5, 1));
    folder.library.refresh();

    ASSERT_TRUE(folder.library.updateTags(*folder.entry("s.json"), { " a ", "", " " }));
    EXPECT_EQ(folder.entry("s.json")->tags, QStringList { "a" });
    EXPECT_EQ(LectureSession::load(folder.path("s.json"))->tags, QStringList { "a" });

    ASSERT_TRUE(folder.library.updateTags(*folder.entry("s.json"), { "", " " }));
    EXPECT_FALSE(LectureSession::load(folder.path("s.json"))->tags.has_value());
    QFile file(folder.path("s.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("\"tags\""));
}

TEST(SessionLibrary, BookmarkEditsMatchWithinAThousandthOfASecond)
{
    Folder folder;
    LectureSession session = Folder::session(march5, 20);
    session.events = {
        { 10.0, SessionEvent::slideChanged(1) },
        { 10.0009, SessionEvent::bookmark("near", std::nullopt) },
        { 10.002, SessionEvent::bookmark("far", SessionBookmarkCategory::question) },
        { 20.0, SessionEvent::slideChanged(2) },
    };
    folder.write("s.json", session);
    const QUrl url = QUrl::fromLocalFile(folder.path("s.json"));

    ASSERT_TRUE(folder.library.updateBookmark(url, 10, "renamed", std::nullopt));
    const auto stored = LectureSession::load(folder.path("s.json"));
    EXPECT_EQ(stored->events.at(0).event.kind, SessionEvent::Kind::slideChanged);
    EXPECT_EQ(stored->events.at(1).event.title, "renamed");
    EXPECT_EQ(stored->events.at(1).event.category, SessionBookmarkCategory::note);
    EXPECT_DOUBLE_EQ(stored->events.at(1).elapsedSeconds, 10.0009);
    EXPECT_EQ(stored->events.at(2).event.title, "far");

    EXPECT_FALSE(folder.library.updateBookmark(url, 10.0045, "none", std::nullopt));
    EXPECT_FALSE(folder.library.updateBookmark(QUrl::fromLocalFile(folder.path("missing.json")), 10, "x", {}));
}

TEST(SessionLibrary, DeleteRemovesTheSessionAndOnlyItsOwnSideFiles)
{
    QTemporaryDir outside;
    const QString victim = QDir(outside.path()).filePath("x.m4a");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // The session folder sits inside `outside`, so "../x.m4a" names the victim.
    QDir(outside.path()).mkdir("sessions");
    SessionLibrary library(
        [&] { return std::optional<QUrl>(QUrl::fromLocalFile(QDir(outside.path()).filePath("sessions"))); });
    const QString folderPath = QDir(outside.path()).filePath("sessions");

    LectureSession hostile = Folder::session(march5, 5);
    hostile.audioFile = "../x.m4a";
    hostile.thumbnailFile = "/etc/hostname";
    ASSERT_TRUE(hostile.write(QDir(folderPath).filePath("hostile.json")));
    LectureSession own = Folder::session(march5.addSecs(5), 5);
    own.audioFile = "own.m4a";
    ASSERT_TRUE(own.write(QDir(folderPath).filePath("own.json")));
    for (const char* name : { "own.m4a", "own.transcript.json", "hostile.transcript.json" }) {
        QFile file(QDir(folderPath).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    library.refresh();
    ASSERT_EQ(library.entries().size(), 2);
    const SessionLibrary::Entry hostileEntry = library.entries().at(1);
    EXPECT_FALSE(hostileEntry.hasAudio);
    EXPECT_FALSE(hostileEntry.thumbnailURL.has_value());

    library.deleteEntry(hostileEntry);
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_TRUE(QFile::exists("/etc/hostname"));
    EXPECT_FALSE(QFile::exists(QDir(folderPath).filePath("hostile.json")));
    EXPECT_FALSE(QFile::exists(QDir(folderPath).filePath("hostile.transcript.json")));

    library.deleteEntry(library.entries().at(0));
    EXPECT_TRUE(QDir(folderPath).isEmpty());
    EXPECT_TRUE(library.entries().isEmpty());
}

} // namespace

TEST(SessionLibrary, ASessionWithTimesNoSessionCanHoldIsListedAsDamagedWithItsReason)
{
    const auto session = [](const QByteArray& time, const QByteArray& rest) {
        return R"({"startedAt":"2024-03-05T09:07:02Z","events":[{"elapsedSeconds":)" + time
            + R"(,"event":{"timerReset":{}}}])" + rest + "}";
    };
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason; // empty: read as a session of a day
    } cases[] = {
        { "session-endless.json", session("2", R"(,"duration":1e12)"), "the time “duration” is outside 0 to 24 hours" },
        { "session-words.json", session("2", R"(,"duration":"abc")"), "the value “duration” has the wrong type" },
        { "session-backwards.json", session("2", R"(,"duration":-5)"), "the time “duration” is outside 0 to 24 hours" },
        { "session-offset.json", session("2", R"(,"audioStartOffset":1e300)"),
            "the time “audioStartOffset” is outside 0 to 24 hours" },
        { "session-late.json", session("1e9", ""), "the time “events[0].elapsedSeconds” is outside 0 to 24 hours" },
        // A session's name over contents that are no session at all: listed, as the name says it is one.
        { "session-empty.json", "", "it is not a session file" },
        { "session-day.json", session("2", R"(,"duration":86400)"), "" },
    };
    Folder folder;
    for (const auto& c : cases) {
        QFile file(folder.path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
    }

    folder.library.refresh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionLibrary::Entry* entry = folder.entry(c.name);
        ASSERT_NE(entry, nullptr) << "left out of the list";
        const QString reason = QString::fromUtf8(c.reason);
        if (reason.isEmpty()) {
            EXPECT_FALSE(entry->damage.has_value());
            EXPECT_TRUE(entry->subtitle().endsWith(QStringLiteral("1440:00"))) << entry->subtitle().toStdString();
            continue;
        }
        ASSERT_TRUE(entry->damage.has_value());
        EXPECT_EQ(entry->subtitle(), QStringLiteral("could not be read: ") + reason);
        EXPECT_EQ(entry->displayTitle(), QString::fromLatin1(c.name));
        EXPECT_DOUBLE_EQ(entry->duration, 0);
    }
    // The totals count only what could be read.
    EXPECT_EQ(folder.library.statistics().totalSessions, 1);
    EXPECT_DOUBLE_EQ(folder.library.statistics().totalDuration, 86400);
}
