#include <QuorlinLectureKit/Bundles/SessionBundleExporter.h>
#include <QuorlinLectureKit/Bundles/StoredZipArchive.h>
#include <QuorlinLectureKit/Library/SessionLibrary.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/SessionFiles.h>
#include <QuorlinLectureKit/Sessions/SessionMerger.h>
#include <QuorlinLectureKit/Sessions/SessionSplitter.h>
#include <QuorlinLectureKit/Sessions/SessionTranscriber.h>

#include <FileContents.h>
#include <ScratchFilesystem.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

using SessionFiles::SidecarKind;
using SessionFiles::SidecarRefusal;

namespace {

LectureSession lesson(int minute, double seconds = 60)
{
    LectureSession session;
    session.startedAt = QDateTime(QDate(2025, 3, 14), QTime(9, minute), QTimeZone::utc());
    session.events = { { 0.0, SessionEvent::slideChanged(0) }, { seconds, SessionEvent::slideChanged(1) } };
    return session;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The files of a folder with their bytes.
QHash<QString, QByteArray> folderContents(const QString& folder)
{
    QHash<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, QuorlinTest::fileContents(QDir(folder).filePath(name)));
    return files;
}

// A teacher's folder: "수학 2교시" and session-B with their own files, and session-A, whose JSON
// names the files of the other two.
struct TeacherFolder {
    QTemporaryDir dir;
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    TeacherFolder()
    {
        LectureSession math = lesson(0);
        math.title = QStringLiteral("수학 2교시");
        math.audioFile = QStringLiteral("수학 2교시.m4a");
        math.thumbnailFile = QStringLiteral("수학 2교시.png");
        EXPECT_TRUE(math.write(path("수학 2교시.json")));
        EXPECT_TRUE(writeBytes(path("수학 2교시.m4a"), "math audio"));
        EXPECT_TRUE(writeBytes(path("수학 2교시.png"), "math picture"));
        EXPECT_TRUE(writeBytes(path("수학 2교시.transcript.json"), "math transcript"));

        LectureSession b = lesson(10);
        b.audioFile = QStringLiteral("session-B.m4a");
        b.thumbnailFile = QStringLiteral("session-B.png");
        EXPECT_TRUE(b.write(path("session-B.json")));
        EXPECT_TRUE(writeBytes(path("session-B.m4a"), "B audio"));
        EXPECT_TRUE(writeBytes(path("session-B.png"), "B picture"));

        LectureSession a = lesson(20, 120);
        a.title = QStringLiteral("Physics");
        a.thumbnailFile = QStringLiteral("수학 2교시.json");
        a.audioFile = QStringLiteral("session-B.m4a");
        EXPECT_TRUE(a.write(path("session-A.json")));
        EXPECT_TRUE(writeBytes(path("session-A.transcript.json"), "A transcript"));
    }

    // Everything but session-A's own files, as it is now.
    QHash<QString, QByteArray> others() const
    {
        QHash<QString, QByteArray> files = folderContents(dir.path());
        files.remove(QStringLiteral("session-A.json"));
        files.remove(QStringLiteral("session-A.transcript.json"));
        return files;
    }
};

} // namespace

TEST(SessionFiles, AStoredSideFileNameCountsOnlyWhenItIsAPlainNameOfItsKindAndNoOtherSessions)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QDir folder(dir.path());
    const QString json = folder.filePath("session-A.json");
    for (const char* name : { "session-A.json", "session-A.m4a", "session-A.png", "session-B.json", "session-B.m4a",
             "session-B.png", "수학 2교시.json", "session-X.m4a", "session-A.PNG" })
        ASSERT_TRUE(writeBytes(folder.filePath(QString::fromUtf8(name)), "x"));
    ASSERT_TRUE(writeBytes(QDir(outside.path()).filePath("far.m4a"), "far"));
    ASSERT_TRUE(QFile::link(QDir(outside.path()).filePath("far.m4a"), folder.filePath("away.m4a")));
    ASSERT_TRUE(QFile::link(folder.filePath("session-B.m4a"), folder.filePath("alias.m4a")));
    ASSERT_TRUE(QFile::link(folder.filePath("session-A.m4a"), folder.filePath("mine.m4a")));

    const struct {
        const char* name;
        SidecarKind kind;
        std::optional<SidecarRefusal> refusal;
    } cases[] = {
        { "session-A.m4a", SidecarKind::audio, std::nullopt },
        { "session-A.png", SidecarKind::thumbnail, std::nullopt },
        { "session-A.PNG", SidecarKind::thumbnail, std::nullopt },
        { "lesson.wav", SidecarKind::audio, std::nullopt },
        // A session whose JSON was renamed keeps its files: no JSON of their name lies there.
        { "session-X.m4a", SidecarKind::audio, std::nullopt },
        { "수학 2교시.json", SidecarKind::thumbnail, SidecarRefusal::wrongKind },
        { "session-B.json", SidecarKind::audio, SidecarRefusal::wrongKind },
        { "session-A.json", SidecarKind::audio, SidecarRefusal::wrongKind },
        { "session-A.transcript.json", SidecarKind::audio, SidecarRefusal::wrongKind },
        { "session-A.png", SidecarKind::audio, SidecarRefusal::wrongKind },
        { "session-A.m4a", SidecarKind::thumbnail, SidecarRefusal::wrongKind },
        { "session-A", SidecarKind::audio, SidecarRefusal::wrongKind },
        { "session-B.m4a", SidecarKind::audio, SidecarRefusal::anotherSessions },
        { "session-B.png", SidecarKind::thumbnail, SidecarRefusal::anotherSessions },
        { "수학 2교시.png", SidecarKind::thumbnail, SidecarRefusal::anotherSessions },
        { "sub/session-A.m4a", SidecarKind::audio, SidecarRefusal::notPlain },
        { "../session-A.m4a", SidecarKind::audio, SidecarRefusal::notPlain },
        { "..", SidecarKind::audio, SidecarRefusal::notPlain },
        { ".", SidecarKind::thumbnail, SidecarRefusal::notPlain },
        { "/etc/hostname", SidecarKind::thumbnail, SidecarRefusal::notPlain },
        { "", SidecarKind::audio, SidecarRefusal::notPlain },
        { ".session-A.m4a", SidecarKind::audio, SidecarRefusal::notPlain },
        { "a\\b.m4a", SidecarKind::audio, SidecarRefusal::notPlain },
        { "away.m4a", SidecarKind::audio, SidecarRefusal::leadsElsewhere },
        { "alias.m4a", SidecarKind::audio, SidecarRefusal::anotherSessions },
        { "mine.m4a", SidecarKind::audio, std::nullopt },
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SessionFiles::sidecarRefusal(json, name, c.kind), c.refusal);
        const std::optional<QString> own = SessionFiles::ownSidecar(json, name, c.kind, false);
        EXPECT_EQ(own.has_value(), !c.refusal);
        if (own) {
            EXPECT_EQ(*own, folder.filePath(name));
        }
    }
    // A name that is the session's own but has no file: a candidate, yet not an existing file.
    EXPECT_TRUE(SessionFiles::ownSidecar(json, QStringLiteral("lesson.wav"), SidecarKind::audio, false));
    EXPECT_FALSE(SessionFiles::ownSidecar(json, QStringLiteral("lesson.wav"), SidecarKind::audio, true));
    EXPECT_FALSE(SessionFiles::ownSidecar(json, std::nullopt, SidecarKind::audio, false));

    // The session value answers through the same rule, and says what it refused.
    LectureSession session = lesson(0);
    session.audioFile = QStringLiteral("session-B.m4a");
    session.thumbnailFile = QStringLiteral("session-A.png");
    EXPECT_FALSE(session.audioPath(json, false));
    EXPECT_EQ(session.thumbnailPath(json, true), folder.filePath("session-A.png"));
    EXPECT_EQ(session.refusedSidecars(json),
        (QList<SessionFiles::RefusedSidecar> {
            { QStringLiteral("session-B.m4a"), SidecarKind::audio, SidecarRefusal::anotherSessions } }));
}

TEST(SessionFiles, TheTranscriptNameIsNotTheSessionsWhenAnotherSessionIsStoredUnderIt)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString json = folder.filePath("x.json");
    ASSERT_TRUE(lesson(0).write(json));
    const QString transcript = folder.filePath("x.transcript.json");
    EXPECT_EQ(SessionFiles::ownTranscript(json, false), transcript);
    EXPECT_FALSE(SessionFiles::ownTranscript(json, true));

    ASSERT_TRUE(writeBytes(transcript, "not yet a transcript"));
    EXPECT_EQ(SessionFiles::ownTranscript(json, true), transcript);
    SessionTranscriber::Transcript text;
    text.locale = QStringLiteral("en-US");
    text.sessionName = QStringLiteral("x");
    text.createdAt = QDateTime(QDate(2025, 3, 14), QTime(10, 0), QTimeZone::utc());
    text.segments = { { 1.0, 2.0, QStringLiteral("limits") } };
    EXPECT_EQ(SessionTranscriber::save(text, json), transcript);
    EXPECT_EQ(SessionFiles::ownTranscript(json, true), transcript);
    EXPECT_EQ(SessionTranscriber::load(json), text);

    // A session filed under that name (a bundle imported from "x.transcript.json", a copy).
    ASSERT_TRUE(lesson(5).write(transcript));
    const QByteArray before = QuorlinTest::fileContents(transcript);
    EXPECT_FALSE(SessionFiles::ownTranscript(json, false));
    EXPECT_FALSE(SessionFiles::ownTranscript(json, true));
    EXPECT_FALSE(SessionTranscriber::save(text, json)) << "never written over another session";
    EXPECT_FALSE(SessionTranscriber::load(json));
    EXPECT_EQ(QuorlinTest::fileContents(transcript), before);

    SessionLibrary library([&] { return std::optional<QUrl>(QUrl::fromLocalFile(dir.path())); });
    library.refresh();
    ASSERT_EQ(library.entries().size(), 2);
    for (const SessionLibrary::Entry& entry : library.entries()) {
        if (entry.name == QLatin1String("x.json")) {
            EXPECT_TRUE(entry.sidecarURLs.isEmpty());
            EXPECT_FALSE(library.deleteEntry(entry));
            break;
        }
    }
    EXPECT_EQ(QuorlinTest::fileContents(transcript), before);
    ASSERT_EQ(library.entries().size(), 1);
    EXPECT_EQ(library.entries().first().name, "x.transcript.json");
}

TEST(SessionOwnFiles, DeleteRenameSplitMergeAndBundleExportLeaveAnotherSessionsFilesAsTheyWere)
{
    TeacherFolder folder;
    const QHash<QString, QByteArray> others = folder.others();
    const QString a = folder.path("session-A.json");
    SessionLibrary library([&] { return std::optional<QUrl>(QUrl::fromLocalFile(folder.dir.path())); });
    library.refresh();
    const auto entryOf = [&](const QString& name) -> std::optional<SessionLibrary::Entry> {
        for (const SessionLibrary::Entry& entry : library.entries()) {
            if (entry.name == name)
                return entry;
        }
        return std::nullopt;
    };
    std::optional<SessionLibrary::Entry> entry = entryOf("session-A.json");
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->hasAudio);
    EXPECT_FALSE(entry->thumbnailURL);
    EXPECT_EQ(entry->sidecarURLs, QList<QUrl> { QUrl::fromLocalFile(folder.path("session-A.transcript.json")) });
    // What the confirmation names: its own files only.
    EXPECT_EQ(SessionLibrary::filesToDelete(*entry),
        (QStringList { folder.path("session-A.json"), folder.path("session-A.transcript.json") }));

    // Rename.
    EXPECT_TRUE(library.updateTitle(*entry, QStringLiteral("Physics 3")));
    EXPECT_EQ(LectureSession::load(a)->title, "Physics 3");
    EXPECT_EQ(folder.others(), others);

    // Split: neither part takes the other sessions' audio or picture.
    const SessionSplitResult split = SessionSplitter::splitNow(a, 30);
    ASSERT_TRUE(split.parts) << (split.error ? split.error->localizedDescription().toStdString() : "");
    for (const QString& part : { split.parts->first, split.parts->second }) {
        const std::optional<LectureSession> written = LectureSession::load(part);
        ASSERT_TRUE(written);
        EXPECT_FALSE(written->audioFile);
        EXPECT_FALSE(written->thumbnailFile);
    }
    QHash<QString, QByteArray> afterSplit = folder.others();
    for (const QString& part : { split.parts->first, split.parts->second })
        afterSplit.remove(QFileInfo(part).fileName());
    EXPECT_EQ(afterSplit, others);
    for (const QString& part : { split.parts->first, split.parts->second })
        ASSERT_TRUE(QFile::remove(part));

    // Merge (after a session of no files of its own): the merged session takes neither.
    ASSERT_TRUE(lesson(50).write(folder.path("session-D.json")));
    SessionMerger::Options options;
    options.now = [] { return QDateTime(QDate(2025, 3, 15), QTime(8, 0), QTimeZone::utc()); };
    const SessionMergeResult merged = SessionMerger::mergeNow(a, folder.path("session-D.json"), options);
    ASSERT_TRUE(merged.sessionJSONPath) << (merged.error ? merged.error->localizedDescription().toStdString() : "");
    const std::optional<LectureSession> joined = LectureSession::load(*merged.sessionJSONPath);
    ASSERT_TRUE(joined);
    EXPECT_FALSE(joined->thumbnailFile) << "the base names another session's file as its picture";
    QHash<QString, QByteArray> afterMerge = folder.others();
    afterMerge.remove(QStringLiteral("session-D.json"));
    for (const QString& name : QDir(folder.dir.path()).entryList({ "*merged*" }, QDir::Files))
        afterMerge.remove(name);
    EXPECT_EQ(afterMerge, others);
    for (const QString& name : QDir(folder.dir.path()).entryList({ "*merged*" }, QDir::Files))
        ASSERT_TRUE(QFile::remove(folder.path(name)));
    ASSERT_TRUE(QFile::remove(folder.path("session-D.json")));

    // Bundle export: the bundle holds the session, its transcript and nothing of the others.
    QTemporaryDir elsewhere;
    const QString bundle = QDir(elsewhere.path()).filePath("a.quorlinsession");
    EXPECT_FALSE(SessionBundleExporter::exportBundle(a, bundle));
    const StoredZipArchive::ReadResult read = StoredZipArchive::readEntries(bundle);
    ASSERT_FALSE(read.error);
    QStringList entries = read.entries.keys();
    entries.sort();
    EXPECT_EQ(entries, (QStringList { "manifest.json", "session.json", "transcript.json" }));
    const QJsonObject manifest = QJsonDocument::fromJson(read.entries.value("manifest.json")).object();
    EXPECT_FALSE(manifest.contains("originalAudio"));
    EXPECT_FALSE(manifest.contains("originalThumbnail"));
    EXPECT_EQ(folder.others(), others);

    // Delete: its own files go, every file of the others stays as it was.
    library.refresh();
    entry = entryOf("session-A.json");
    ASSERT_TRUE(entry);
    EXPECT_FALSE(library.deleteEntry(*entry));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(folder.path("session-A.transcript.json")));
    EXPECT_EQ(folderContents(folder.dir.path()), others);
    EXPECT_EQ(library.entries().size(), 2);
}

// Two sessions whose JSON files were renamed (or copied) both name one audio file: it is neither's
// to delete.
TEST(SessionOwnFiles, AFileTwoSessionsNameIsDeletedWithNeither)
{
    TeacherFolder folder;
    LectureSession first = lesson(30);
    first.audioFile = QStringLiteral("session-C.m4a");
    ASSERT_TRUE(first.write(folder.path("Monday.json")));
    LectureSession copy = lesson(40);
    copy.audioFile = QStringLiteral("session-C.m4a");
    ASSERT_TRUE(copy.write(folder.path("Monday copy.json")));
    ASSERT_TRUE(writeBytes(folder.path("session-C.m4a"), "C audio"));

    SessionLibrary library([&] { return std::optional<QUrl>(QUrl::fromLocalFile(folder.dir.path())); });
    library.refresh();
    const auto entryOf = [&](const QString& name) {
        std::optional<SessionLibrary::Entry> entry;
        for (const SessionLibrary::Entry& each : library.entries()) {
            if (each.name == name)
                entry = each;
        }
        return entry;
    };
    for (const QString name : { "Monday.json", "Monday copy.json" }) {
        const std::optional<SessionLibrary::Entry> entry = entryOf(name);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->hasAudio) << "both play it";
        EXPECT_EQ(SessionLibrary::filesToDelete(*entry), QStringList { folder.path(name) });
    }
    EXPECT_FALSE(library.deleteEntry(*entryOf("Monday.json")));
    EXPECT_EQ(QuorlinTest::fileContents(folder.path("session-C.m4a")), "C audio");
    // Named by one session only, it is that session's.
    ASSERT_TRUE(entryOf("Monday copy.json"));
    EXPECT_TRUE(entryOf("Monday copy.json")->hasAudio);
    EXPECT_EQ(SessionLibrary::filesToDelete(*entryOf("Monday copy.json")),
        (QStringList { folder.path("Monday copy.json"), folder.path("session-C.m4a") }));
}

TEST(SessionOwnFiles, RenameAndDeleteInAFolderThatRefusesWritesSayWhyAndKeepEverything)
{
    QuorlinTest::ScratchFilesystem scratch(1024 * 1024);
    LectureSession session = lesson(0);
    session.title = QStringLiteral("수학 2교시");
    session.audioFile = QStringLiteral("session-A.m4a");
    const QString json = QDir(scratch.path()).filePath("session-A.json");
    ASSERT_TRUE(session.write(json));
    ASSERT_TRUE(writeBytes(QDir(scratch.path()).filePath("session-A.m4a"), "audio"));
    if (!scratch.makeReadOnly())
        GTEST_SKIP() << "no read-only folder can be made here: " << qPrintable(scratch.whyNotMounted());
    const QHash<QString, QByteArray> before = folderContents(scratch.path());
    const QString reason
        = scratch.isMounted() ? QStringLiteral("the disk is read-only") : QStringLiteral("you do not have permission");

    SessionLibrary library([&] { return std::optional<QUrl>(QUrl::fromLocalFile(scratch.path())); });
    library.refresh();
    ASSERT_EQ(library.entries().size(), 1);
    const SessionLibrary::Entry entry = library.entries().first();
    QString failure;
    EXPECT_FALSE(library.updateTitle(entry, QStringLiteral("Physics"), &failure));
    EXPECT_EQ(failure, QStringLiteral("The title of the session “수학 2교시” could not be changed: ") + reason + ".");
    EXPECT_FALSE(library.updateTags(entry, { QStringLiteral("math") }, &failure));
    EXPECT_EQ(failure, QStringLiteral("The tags of the session “수학 2교시” could not be saved: ") + reason + ".");
    EXPECT_EQ(
        library.deleteEntry(entry), QStringLiteral("The session “수학 2교시” could not be deleted: ") + reason + ".");
    EXPECT_EQ(folderContents(scratch.path()), before);
    EXPECT_EQ(library.entries().size(), 1) << "the session stays listed";
}
