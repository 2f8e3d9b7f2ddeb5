#include <QuorlinCaptureKit/Recents/RecentCapturesStore.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sys/stat.h>

namespace {

QString touch(const QString& folder, const QString& name, const QDateTime& modified)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();
    EXPECT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    return path;
}

QStringList namesOf(const QList<RecentCaptureItem>& items)
{
    QStringList names;
    for (const RecentCaptureItem& item : items)
        names << QFileInfo(item.url.toLocalFile()).fileName();
    return names;
}

const QDateTime base(QDate(2025, 1, 1), QTime(10, 0), QTimeZone::utc());

} // namespace

TEST(RecentCapturesStore, CaptureFilesAreTheOwnPrefixesWithAListedExtension)
{
    const struct {
        const char* name;
        bool counts;
    } cases[] = {
        { "quorlin shot 2025-01-01 10.00.00.000.PNG", true },
        { "Vostik Recording 2020.mov", true },
        { "Quorlin Shot - Scroll - 2025.png", true },
        { "Quorlin Voice 2025.m4a", true },
        { "Tovan Shot 1.jpeg", true },
        { "Quorlin Shotlist.png", true },
        { "Screenshot 2025.png", false },
        { "Quorlin Shot.pdf", false },
        { "Quorlin Shot", false },
        { "My Quorlin Shot.png", false },
    };
    for (const auto& c : cases) {
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/nowhere/") + QString::fromUtf8(c.name));
        EXPECT_EQ(RecentCapturesStore::isRecentCaptureFile(url), c.counts) << c.name;
    }
}

TEST(RecentCapturesStore, KindsComeFromTheExtension)
{
    const struct {
        const char* name;
        RecentCaptureItem::Kind kind;
    } cases[] = {
        { "Quorlin Voice 1.m4a", RecentCaptureItem::Kind::audio },
        { "Quorlin Voice 1.WAV", RecentCaptureItem::Kind::audio },
        { "Quorlin Recording 1.mp4", RecentCaptureItem::Kind::video },
        { "Quorlin Recording 1.MOV", RecentCaptureItem::Kind::video },
        { "Quorlin Shot 1.gif", RecentCaptureItem::Kind::image },
        { "Quorlin Shot 1.png", RecentCaptureItem::Kind::image },
    };
    for (const auto& c : cases) {
        const RecentCaptureItem item(QUrl::fromLocalFile(QStringLiteral("/x/") + QString::fromUtf8(c.name)), base);
        EXPECT_EQ(item.kind, c.kind) << c.name;
        EXPECT_EQ(item.id, item.url);
    }
}

TEST(RecentCapturesStore, ThirtyFilesShowTheTwentyFourNewestWithTiesInListingOrder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList listed;
    for (int i = 0; i < 30; ++i) {
        // Files 10 and 11 share their date.
        const int minutes = i == 11 ? 10 : i;
        listed << touch(folder.path(), QStringLiteral("Quorlin Shot %1.png").arg(i, 2, 10, QLatin1Char('0')),
            base.addSecs(60 * minutes));
    }
    touch(folder.path(), QStringLiteral("Screenshot newest.png"), base.addDays(1));
    touch(folder.path(), QStringLiteral(".Quorlin Shot hidden.png"), base.addDays(1));
    // The listing order is ours: 11 before 10.
    listed.swapItemsAt(10, 11);
    RecentCapturesStore store;
    store.setCaptureFolder([&] { return folder.path(); });
    store.setLister([&](const QString& path) {
        RecentCapturesStore::Listing listing = RecentCapturesStore::listFolder(path);
        EXPECT_TRUE(listing.paths);
        EXPECT_FALSE(listing.paths->filter(QStringLiteral(".Quorlin")).size());
        RecentCapturesStore::Listing ordered;
        ordered.paths = listed;
        return ordered;
    });
    QSignalSpy changed(&store, &RecentCapturesStore::itemsChanged);

    store.refresh();

    ASSERT_EQ(store.items().size(), RecentCapturesStore::maxItems);
    EXPECT_EQ(changed.size(), 1);
    const QStringList names = namesOf(store.items());
    EXPECT_EQ(names.first(), QStringLiteral("Quorlin Shot 29.png"));
    EXPECT_EQ(names.last(), QStringLiteral("Quorlin Shot 06.png"));
    EXPECT_LT(
        names.indexOf(QStringLiteral("Quorlin Shot 11.png")), names.indexOf(QStringLiteral("Quorlin Shot 10.png")));
}

TEST(RecentCapturesStore, NotedOutsideFilesStayWhileTheyExistAndNoteOnlyOnce)
{
    QTemporaryDir folder;
    QTemporaryDir outside;
    ASSERT_TRUE(folder.isValid() && outside.isValid());
    touch(folder.path(), QStringLiteral("Quorlin Shot newer.png"), base.addDays(2));
    const QString noted = touch(outside.path(), QStringLiteral("Quorlin Recording old.mp4"), base);
    RecentCapturesStore store;
    store.setCaptureFolder([&] { return folder.path(); });
    store.refresh();

    store.noteSavedCapture(QUrl::fromLocalFile(noted));
    store.noteSavedCapture(QUrl::fromLocalFile(noted));
    EXPECT_EQ(namesOf(store.items()), QStringList({ "Quorlin Recording old.mp4", "Quorlin Shot newer.png" }));

    store.refresh();
    EXPECT_EQ(namesOf(store.items()), QStringList({ "Quorlin Shot newer.png", "Quorlin Recording old.mp4" }));
    EXPECT_EQ(store.items().last().kind, RecentCaptureItem::Kind::video);

    ASSERT_TRUE(QFile::remove(noted));
    store.refresh();
    EXPECT_EQ(namesOf(store.items()), QStringList({ "Quorlin Shot newer.png" }));

    // Not a capture file: ignored.
    store.noteSavedCapture(QUrl::fromLocalFile(touch(outside.path(), QStringLiteral("notes.png"), base)));
    EXPECT_EQ(store.items().size(), 1);
}

TEST(RecentCapturesStore, AFolderThatCannotBeListedIsLoggedAndKeepsLivingEntries)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString noted = touch(outside.path(), QStringLiteral("Quorlin Shot kept.png"), base);
    const QString gone = touch(outside.path(), QStringLiteral("Quorlin Shot gone.png"), base);
    RecentCapturesStore store;
    store.setCaptureFolder([] { return QStringLiteral("/locked/Downloads"); });
    store.setLister([](const QString&) { return RecentCapturesStore::Listing { std::nullopt, "Permission denied" }; });
    store.noteSavedCapture(QUrl::fromLocalFile(gone));
    store.noteSavedCapture(QUrl::fromLocalFile(noted));
    ASSERT_TRUE(QFile::remove(gone));
    QStringList lines;
    const QuorlinLogSink previous = setQuorlinLogSink([&](const QString& line) { lines << line; });

    store.refresh();

    setQuorlinLogSink(previous);
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Quorlin RecentCapturesStore: refresh failed for /locked/Downloads - Permission denied")));
    EXPECT_EQ(namesOf(store.items()), QStringList({ "Quorlin Shot kept.png" }));
    // The real listing reports a missing folder the same way.
    EXPECT_FALSE(RecentCapturesStore::listFolder(outside.path() + QStringLiteral("/missing")).paths);
}

TEST(RecentCapturesStore, OnlyFilesAreListedWhateverTheirName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString shot = touch(folder.path(), QStringLiteral("Quorlin Shot - x - 2025-01-01 10.00.00.png"), base);
    const QDir dir(folder.path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("Quorlin Shot - x - 2025-01-01 10.00.03.png")).constData(), 0600), 0);
    ASSERT_TRUE(dir.mkdir(QStringLiteral("Quorlin Shot - folder.png")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("Quorlin Recording zero.mp4"))));
    ASSERT_TRUE(QFile::link(shot, dir.filePath(QStringLiteral("Quorlin Shot - link.png"))));
    RecentCapturesStore store;
    store.setCaptureFolder([&] { return folder.path(); });
    store.refresh();
    QStringList names = namesOf(store.items());
    names.sort();
    EXPECT_EQ(names,
        QStringList({ QStringLiteral("Quorlin Shot - link.png"), QStringLiteral("Quorlin Shot - x - 2025-01-01 10.00.00.png") }));
}

TEST(RecentCapturesStore, DatesFallBackToTheDistantPast)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = touch(folder.path(), QStringLiteral("Quorlin Shot a.png"), base);
    EXPECT_EQ(RecentCapturesStore::captureDate(path), base);
    EXPECT_EQ(RecentCapturesStore::captureDate(folder.path() + QStringLiteral("/missing.png")),
        RecentCapturesStore::distantPast());
}

TEST(RecentCapturesStore, ARecordingNotFinishedYetIsListedOnceItIs)
{
    // A recording being written, or one of an earlier run that the recovery has still to finish
    // (it may hold no picture at all), is not the teacher's to open yet.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    touch(folder.path(), QStringLiteral("Quorlin Shot older.png"), base);
    const QString recording = touch(folder.path(), QStringLiteral("Quorlin Recording unfinished.mp4"), base.addDays(1));
    bool unfinished = true;
    RecentCapturesStore store;
    store.setCaptureFolder([&] { return folder.path(); });
    store.setUnfinished([&](const QString& path) { return unfinished && QFileInfo(path) == QFileInfo(recording); });
    store.refresh();
    EXPECT_EQ(namesOf(store.items()), QStringList({ "Quorlin Shot older.png" }));
    store.noteSavedCapture(QUrl::fromLocalFile(recording));
    EXPECT_EQ(namesOf(store.items()), QStringList({ "Quorlin Shot older.png" }));

    unfinished = false;
    store.noteSavedCapture(QUrl::fromLocalFile(recording));
    EXPECT_EQ(namesOf(store.items()), QStringList({ "Quorlin Recording unfinished.mp4", "Quorlin Shot older.png" }));
    store.refresh();
    EXPECT_EQ(namesOf(store.items()), QStringList({ "Quorlin Recording unfinished.mp4", "Quorlin Shot older.png" }));
}
