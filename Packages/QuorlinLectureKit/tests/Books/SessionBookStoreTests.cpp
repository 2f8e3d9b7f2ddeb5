#include <QuorlinLectureKit/Books/SessionBookStore.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <FileContents.h>

#include <gtest/gtest.h>

#include <PeakMemory.h>

#include <sys/stat.h>

namespace {

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class SessionBookStoreTest : public ::testing::Test {
protected:
    QString books(const QString& name = {}) const { return QDir(dir_.path()).filePath("Books/" + name); }
    QStringList bookFiles() const
    {
        return QDir(books()).entryList({ "*.quorlinbook", "*.vostikbook" }, QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir_;
    SessionBookStore store_ { [this] { return std::optional(dir_.path()); } };
};

TEST_F(SessionBookStoreTest, FileNamesFollowTheTitle)
{
    const struct {
        QString title;
        QString prefix; // before the 8 id characters; empty: the whole id
    } cases[] = {
        { "Unit 3: Limits/Derivatives", "Unit 3- Limits-Derivatives-" }, { "", "" }, { "   ", "   -" },
        { ".NET basics", "_NET basics-" },
        { QString(250, QChar(0xD55C)), QString(66, QChar(0xD55C)) + "-" }, // 3 bytes each, 200 at most
    };
    for (const auto& c : cases) {
        const auto book = store_.createBook(c.title);
        ASSERT_TRUE(book) << c.title.toStdString();
        const QString id = book->id.toString(QUuid::WithoutBraces).toUpper();
        const QString expected = c.prefix.isEmpty() ? id : c.prefix + id.left(8);
        EXPECT_EQ(QFileInfo(*store_.fileURL(*book)).fileName(), expected + ".quorlinbook");
        EXPECT_TRUE(QFileInfo::exists(*store_.fileURL(*book)));
        EXPECT_EQ(book->displayTitle().isEmpty(), false);
    }
    // Every book is listed, the dotted one too.
    EXPECT_EQ(store_.books().size(), 5);
}

TEST_F(SessionBookStoreTest, BookFileFormat)
{
    auto book = store_.createBook("Calculus");
    ASSERT_TRUE(book);
    store_.addSession("b.json", book->id);
    store_.updateNotes(book->id, "notes here");
    const QByteArray json = QuorlinTest::fileContents(*store_.fileURL(*book));
    QStringList keys;
    for (const QByteArray& line : json.split('\n')) {
        if (line.startsWith("    \""))
            keys.append(QString::fromUtf8(line.mid(5, line.indexOf('"', 5) - 5)));
    }
    EXPECT_EQ(keys, QStringList({ "createdAt", "id", "notes", "sessionFiles", "title" }));
    EXPECT_TRUE(json.contains("\"createdAt\": \"" + book->createdAt.toString("yyyy-MM-ddTHH:mm:ssZ").toUtf8() + "\""));
    store_.updateNotes(book->id, "");
    EXPECT_FALSE(QuorlinTest::fileContents(*store_.fileURL(*book)).contains("notes"));

    // Only plain names are kept from a file: a crafted book names nothing outside its folder.
    const QByteArray crafted
        = R"({"id":"6A1E7B4C-1111-4222-8333-444455556666","title":"t","createdAt":"2024-01-01T00:00:00Z",
        "sessionFiles":["a.json","../b.json","/etc/c.json",""],"coverImageFile":"../x.png"})";
    const auto decoded = SessionBookStore::Book::decoded(crafted);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sessionFiles, QStringList { "a.json" });
    EXPECT_FALSE(decoded->coverImageFile);
    EXPECT_FALSE(SessionBookStore::Book::decoded(
        R"({"id":"x","title":"t","createdAt":"2024-01-01T00:00:00Z","sessionFiles":[]})"));
    EXPECT_FALSE(SessionBookStore::Book::decoded(
        R"({"id":"6A1E7B4C-1111-4222-8333-444455556666","title":"t","sessionFiles":[]})"));
}

TEST_F(SessionBookStoreTest, MoveElements)
{
    const struct {
        QSet<int> indices;
        int target;
        QString expected;
    } cases[] = {
        { { 1, 3 }, 0, "b d a c e" },
        { { 0 }, 5, "b c d e a" },
        { { 1 }, 1, "a b c d e" },
        { { 1 }, 2, "a b c d e" },
        { { 7, -1 }, 0, "a b c d e" },
        { { 4, 9 }, 0, "e a b c d" },
        { { 0, 1 }, 99, "c d e a b" },
    };
    for (const auto& c : cases) {
        QStringList list { "a", "b", "c", "d", "e" };
        SessionBookStore::moveElements(list, c.indices, c.target);
        EXPECT_EQ(list.join(' '), c.expected) << c.target;
    }
}

TEST_F(SessionBookStoreTest, SessionOrderEdits)
{
    const auto book = store_.createBook("B");
    ASSERT_TRUE(book);
    for (const char* name : { "a.json", "b.json", "c.json", "a.json" })
        store_.addSession(name, book->id);
    const auto files = [&] { return store_.books().first().sessionFiles.join(' '); };
    EXPECT_EQ(files(), "a.json b.json c.json");
    store_.moveSession("a.json", book->id, -1);
    EXPECT_EQ(files(), "a.json b.json c.json");
    store_.moveSession("c.json", book->id, -10);
    EXPECT_EQ(files(), "c.json a.json b.json");
    store_.moveSession("c.json", book->id, 10);
    EXPECT_EQ(files(), "a.json b.json c.json");
    store_.moveSessions(book->id, { 2 }, 0);
    EXPECT_EQ(files(), "c.json a.json b.json");
    store_.removeSession("a.json", book->id);
    EXPECT_EQ(files(), "c.json b.json");
}

TEST_F(SessionBookStoreTest, RenamedAndLegacyBooksAreListedOnce)
{
    const auto book = store_.createBook("First");
    ASSERT_TRUE(book);
    store_.renameBook(book->id, "Second");
    EXPECT_EQ(bookFiles(),
        QStringList { "Second-" + book->id.toString(QUuid::WithoutBraces).toUpper().left(8) + ".quorlinbook" });
    ASSERT_EQ(store_.books().size(), 1);

    // A book under a former extension and an old name: an edit moves it to its own name.
    const QByteArray legacy
        = R"({"id":"6A1E7B4C-1111-4222-8333-444455556666","title":"Old","createdAt":"2020-01-01T00:00:00Z","sessionFiles":[]})";
    ASSERT_TRUE(writeAll(books("whatever.vostikbook"), legacy));
    ASSERT_TRUE(writeAll(books("upper.QUORLINBOOK"), legacy));
    store_.refresh();
    ASSERT_EQ(store_.books().size(), 2);
    const QUuid legacyID("6A1E7B4C-1111-4222-8333-444455556666");
    store_.addSession("x.json", legacyID);
    EXPECT_EQ(store_.books().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(books("whatever.vostikbook")));
    EXPECT_TRUE(QFileInfo::exists(books("Old-6A1E7B4C.quorlinbook")));

    // Deleting removes the file it was read from.
    ASSERT_TRUE(writeAll(books("renamed-by-hand.quorlinbook"),
        R"({"id":"7A1E7B4C-1111-4222-8333-444455556666","title":"Hand","createdAt":"2021-01-01T00:00:00Z","sessionFiles":[]})"));
    store_.refresh();
    store_.deleteBook(QUuid("7A1E7B4C-1111-4222-8333-444455556666"));
    EXPECT_FALSE(QFileInfo::exists(books("renamed-by-hand.quorlinbook")));
    EXPECT_EQ(store_.books().size(), 2);
}

TEST_F(SessionBookStoreTest, Covers)
{
    const auto book = store_.createBook("Covered");
    ASSERT_TRUE(book);
    ASSERT_TRUE(writeAll(QDir(dir_.path()).filePath("photo.JPG"), "jpeg"));
    ASSERT_TRUE(writeAll(QDir(dir_.path()).filePath("noext"), "raw"));
    ASSERT_TRUE(store_.updateCover(book->id, QDir(dir_.path()).filePath("photo.JPG")));
    const QString first = *store_.coverURL(store_.books().first());
    EXPECT_TRUE(first.endsWith(".jpg"));
    EXPECT_EQ(QuorlinTest::fileContents(first), QByteArray("jpeg"));
    ASSERT_TRUE(store_.updateCover(book->id, QDir(dir_.path()).filePath("noext")));
    const QString second = *store_.coverURL(store_.books().first());
    EXPECT_TRUE(second.endsWith(".image"));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(store_.updateCover(book->id, QDir(dir_.path()).filePath("missing.png")));
    EXPECT_EQ(*store_.coverURL(store_.books().first()), second);
    store_.clearCover(book->id);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(store_.books().first().coverImageFile);

    // A crafted book whose cover names someone else's file: that file stays, whatever is done.
    ASSERT_TRUE(writeAll(QDir(dir_.path()).filePath("x"), "precious"));
    ASSERT_TRUE(writeAll(books("victim.png"), "precious too"));
    ASSERT_TRUE(writeAll(books("crafted.quorlinbook"),
        R"({"id":"8A1E7B4C-1111-4222-8333-444455556666","title":"C","createdAt":"2021-01-01T00:00:00Z","sessionFiles":[],"coverImageFile":"victim.png"})"));
    ASSERT_TRUE(writeAll(books("crafted2.quorlinbook"),
        R"({"id":"9A1E7B4C-1111-4222-8333-444455556666","title":"D","createdAt":"2021-01-01T00:00:00Z","sessionFiles":[],"coverImageFile":"../x"})"));
    store_.refresh();
    store_.clearCover(QUuid("8A1E7B4C-1111-4222-8333-444455556666"));
    store_.deleteBook(QUuid("9A1E7B4C-1111-4222-8333-444455556666"));
    EXPECT_EQ(QuorlinTest::fileContents(QDir(dir_.path()).filePath("x")), QByteArray("precious"));
    EXPECT_EQ(QuorlinTest::fileContents(books("victim.png")), QByteArray("precious too"));
}

TEST_F(SessionBookStoreTest, ImportCopiesUnderAFreeName)
{
    const QString outside = QDir(dir_.path()).filePath("lecture.quorlinbook");
    const QByteArray bytes
        = R"({"id":"6A1E7B4C-1111-4222-8333-444455556666","title":"L","createdAt":"2020-01-01T00:00:00Z","sessionFiles":[]})";
    ASSERT_TRUE(writeAll(outside, bytes));
    QSignalSpy changed(&store_, &SessionBookStore::booksChanged);
    const auto first = store_.importBook(outside);
    const auto second = store_.importBook(outside);
    EXPECT_EQ(first.bookID, QUuid("6A1E7B4C-1111-4222-8333-444455556666"));
    EXPECT_TRUE(second.bookID);
    EXPECT_EQ(bookFiles(), QStringList({ "lecture-2.quorlinbook", "lecture.quorlinbook" }));
    EXPECT_EQ(QuorlinTest::fileContents(books("lecture-2.quorlinbook")), bytes);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(SessionBookStore::uniqueDestination("lecture.quorlinbook", books()), books("lecture-3.quorlinbook"));

    ASSERT_TRUE(writeAll(outside, "not a book"));
    const auto refused = store_.importBook(outside);
    EXPECT_FALSE(refused.bookID);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_EQ(bookFiles().size(), 2);
}

TEST_F(SessionBookStoreTest, BooksAreListedWhateverTheCaseOfTheirExtension)
{
    const QByteArray imported
        = R"({"id":"6A1E7B4C-1111-4222-8333-444455556666","title":"Shouted","createdAt":"2020-01-01T00:00:00Z","sessionFiles":[]})";
    const QByteArray placed
        = R"({"id":"7B2F8C5D-1111-4222-8333-444455556666","title":"Mixed","createdAt":"2021-01-01T00:00:00Z","sessionFiles":[]})";
    const QString outside = QDir(dir_.path()).filePath("LECTURE.QUORLINBOOK");
    ASSERT_TRUE(writeAll(outside, imported));
    const auto result = store_.importBook(outside);
    ASSERT_TRUE(result.bookID);
    // A book file put into the folder by hand keeps its name and is listed too.
    ASSERT_TRUE(writeAll(books("Mixed.QuorlinBook"), placed));
    store_.refresh();
    QStringList titles;
    for (const auto& book : store_.books())
        titles.append(book.title);
    EXPECT_EQ(titles, QStringList({ "Mixed", "Shouted" }));
    EXPECT_TRUE(bookFiles().contains("LECTURE.QUORLINBOOK")) << bookFiles().join(", ").toStdString();
}

// A book of `count` session names, as a copied or crafted file holds them.
QByteArray bookListing(int count, const QByteArray& extra = {})
{
    QByteArray json = R"({"id":"6A1E7B4C-1111-4222-8333-444455556666","title":"Big","createdAt":"2020-01-01T00:00:00Z",)";
    json += extra + R"("sessionFiles":[)";
    for (int n = 0; n < count; ++n)
        json += (n ? ",\"" : "\"") + QByteArray::number(n).rightJustified(6, '0') + "-2025-01-01T10-00-00Z.json\"";
    return json + "]}";
}

TEST_F(SessionBookStoreTest, HostileBooksAreRefusedBeforeTheyAreDecoded)
{
    using Failure = SessionBookStore::Book::DecodeFailure;
    const struct Case {
        const char* name;
        QByteArray json;
        std::optional<Failure> failure; // none: read as a book
    } cases[] = {
        { "100,000 sessions (3.5 MB)", bookListing(100000), Failure::tooManySessions },
        { "one session too many", bookListing(SessionBookStore::maximumSessionsPerBook + 1), Failure::tooManySessions },
        { "as many sessions as a book holds", bookListing(SessionBookStore::maximumSessionsPerBook), std::nullopt },
        { "arrays nested 100,000 deep", bookListing(1, R"("x":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + ","),
            Failure::notABook },
        { "100,000 values under another key", bookListing(1, R"("x":[)" + QByteArray(100000, '1').replace("1", "1,").chopped(1) + "],"),
            Failure::tooManySessions },
        { "3 MB of notes with commas", bookListing(3, R"("notes":")" + QByteArray(3000000, ',') + R"(",)"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 peakBefore = QuorlinTest::peakResidentBytes();
        QElapsedTimer timer;
        timer.start();
        Failure failure = Failure::notABook;
        const auto book = SessionBookStore::Book::decoded(c.json, &failure);
        // Bounds a busy machine meets with room to spare; a decode of every name, or a list built
        // of them, costs many times this.
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_LT(QuorlinTest::peakResidentBytes() - peakBefore, 256LL * 1024 * 1024);
        EXPECT_EQ(book.has_value(), !c.failure);
        if (c.failure) {
            EXPECT_EQ(failure, *c.failure);
        }
    }
}

TEST_F(SessionBookStoreTest, ABookOfAHundredThousandSessionsIsNeitherImportedNorListed)
{
    const QByteArray big = bookListing(100000);
    ASSERT_GT(big.size(), 3000000);
    const QString outside = QDir(dir_.path()).filePath("huge.quorlinbook");
    ASSERT_TRUE(writeAll(outside, big));
    const auto refused = store_.importBook(outside);
    EXPECT_FALSE(refused.bookID);
    EXPECT_EQ(refused.error, SessionBookStore::tooManySessionsText());
    EXPECT_TRUE(refused.error.contains(QString::number(SessionBookStore::maximumSessionsPerBook)));
    EXPECT_TRUE(bookFiles().isEmpty());

    // One copied into the folder by an earlier version: the others are listed, it is not.
    ASSERT_TRUE(QDir().mkpath(books()));
    ASSERT_TRUE(writeAll(books("huge.quorlinbook"), big));
    const auto kept = store_.createBook("Kept");
    ASSERT_TRUE(kept);
    QElapsedTimer timer;
    timer.start();
    store_.refresh();
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_EQ(store_.books().size(), 1);
    EXPECT_EQ(store_.books().first().title, "Kept");
    // It is named with its reason where the books are listed.
    const QList<SessionBookStore::Refusal> expected { { "huge.quorlinbook", SessionBookStore::tooManySessionsText() } };
    EXPECT_EQ(store_.refusedFiles(), expected);
}

TEST_F(SessionBookStoreTest, AnOversizeOrUnreadableBookIsLeftOutAloneAndTheBooksAfterItAreListed)
{
    ASSERT_TRUE(QDir().mkpath(books()));
    // 70 MB, first in name order: more than a book and more than a whole refresh reads.
    {
        QFile huge(books("a-huge.quorlinbook"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(70LL * 1024 * 1024));
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(books("b-pipe.quorlinbook")).constData(), 0600), 0);
    ASSERT_TRUE(writeAll(books("c-junk.quorlinbook"), "not a book at all"));
    ASSERT_TRUE(store_.createBook("z first"));
    ASSERT_TRUE(store_.createBook("z second"));

    QElapsedTimer timer;
    timer.start();
    store_.refresh();
    EXPECT_LT(timer.elapsed(), 5000) << "the pipe is not waited on";
    QStringList titles;
    for (const auto& book : store_.books())
        titles.append(book.title);
    titles.sort();
    EXPECT_EQ(titles, QStringList({ "z first", "z second" }));
    const QList<SessionBookStore::Refusal> expected {
        { "a-huge.quorlinbook", "the file is larger than 4 MB" },
        { "b-pipe.quorlinbook", "not a regular file" },
        { "c-junk.quorlinbook", "The file is not a book." },
    };
    EXPECT_EQ(store_.refusedFiles(), expected);
    EXPECT_EQ(store_.unreadFileCount(), 0) << "nothing was charged for the files left out";
}

TEST_F(SessionBookStoreTest, ARefreshReadsABoundedNumberOfBookFiles)
{
    ASSERT_TRUE(QDir().mkpath(books()));
    for (int n = 0; n <= SessionBookStore::maximumBookFiles; ++n) {
        const QString id = QStringLiteral("6A1E7B4C-1111-4222-8333-%1").arg(n, 12, 10, QLatin1Char('0'));
        ASSERT_TRUE(writeAll(books(QStringLiteral("book-%1.quorlinbook").arg(n, 5, 10, QLatin1Char('0'))),
            QStringLiteral(R"({"id":"%1","title":"%2","createdAt":"2020-01-01T00:00:00Z","sessionFiles":[]})")
                .arg(id)
                .arg(n)
                .toUtf8()));
    }
    store_.refresh();
    ASSERT_EQ(store_.books().size(), SessionBookStore::maximumBookFiles);
    QStringList titles;
    for (const auto& book : store_.books())
        titles.append(book.title);
    EXPECT_FALSE(titles.contains(QString::number(SessionBookStore::maximumBookFiles)));
    // The one not read is counted for the list to say so.
    EXPECT_EQ(store_.unreadFileCount(), 1);
    EXPECT_TRUE(store_.refusedFiles().isEmpty());
}

TEST_F(SessionBookStoreTest, AFullBookTakesNoMoreSessions)
{
    const QString path = books("full.quorlinbook");
    ASSERT_TRUE(QDir().mkpath(books()));
    ASSERT_TRUE(writeAll(path, bookListing(SessionBookStore::maximumSessionsPerBook)));
    store_.refresh();
    ASSERT_EQ(store_.books().size(), 1);
    const QUuid id = store_.books().first().id;
    store_.addSession("one-more.json", id);
    ASSERT_EQ(store_.books().size(), 1);
    EXPECT_EQ(store_.books().first().sessionFiles.size(), SessionBookStore::maximumSessionsPerBook);
    EXPECT_FALSE(store_.books().first().sessionFiles.contains("one-more.json"));
}

TEST_F(SessionBookStoreTest, NoFolderNoBooks)
{
    SessionBookStore store([] { return std::optional<QString>(); });
    store.refresh();
    EXPECT_TRUE(store.books().isEmpty());
    EXPECT_FALSE(store.createBook("x"));
    EXPECT_FALSE(store.importBook("/nonexistent").bookID);
}

} // namespace
