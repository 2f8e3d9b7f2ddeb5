#include <QuorlinPlatform/Desktop/HomeTrash.h>

#include <FileContents.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// A data folder without a trash (a fresh account): the trash is made, private, and each capture
// moved there keeps its bytes and a note of where it was; a second file of the same name is
// numbered, never put over the first.
TEST(HomeTrash, MakesTheTrashAndNeverReplacesAFileInIt)
{
    QTemporaryDir data;
    QTemporaryDir captures;
    ASSERT_TRUE(data.isValid() && captures.isValid());
    const HomeTrash trash(data.path());
    EXPECT_EQ(trash.folder(), data.path() + "/Trash");
    EXPECT_FALSE(QFileInfo::exists(trash.folder()));

    const QString path = captures.filePath("Quorlin Shot - 1 100%.png");
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    struct Case {
        QByteArray bytes;
        QString name;
    } cases[] = {
        { "first", "Quorlin Shot - 1 100%.png" },
        { "second", "Quorlin Shot - 1 100% 2.png" },
        { "third", "Quorlin Shot - 1 100% 3.png" },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(path, c.bytes));
        const std::optional<QString> name = HomeTrash(data.path()).moveToTrash(path, when);
        ASSERT_EQ(name, c.name);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(QuorlinTest::fileContents(trash.folder() + "/files/" + c.name), c.bytes);
        const QByteArray note = QuorlinTest::fileContents(trash.folder() + "/info/" + c.name + ".trashinfo");
        EXPECT_TRUE(note.startsWith("[Trash Info]\nPath=")) << note.constData();
        EXPECT_TRUE(note.contains("/Quorlin%20Shot%20-%201%20100%25.png\n")) << note.constData();
        EXPECT_TRUE(note.contains("DeletionDate=2026-03-04T05:06:07\n")) << note.constData();
    }
    for (const QString& folder : { trash.folder(), trash.folder() + "/files", trash.folder() + "/info" }) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u) << qPrintable(folder);
    }

    // Nothing to move: a missing file, a folder.
    EXPECT_FALSE(trash.folder().isEmpty());
    EXPECT_FALSE(HomeTrash(data.path()).moveToTrash(captures.filePath("missing.png")));
    ASSERT_TRUE(QDir(captures.path()).mkdir("folder"));
    EXPECT_FALSE(HomeTrash(data.path()).moveToTrash(captures.filePath("folder")));
    EXPECT_TRUE(QFileInfo(captures.filePath("folder")).isDir());
}

// A temporary capture on another file system (memory-backed /dev/shm) is copied into the trash.
TEST(HomeTrash, AFileOnAnotherFileSystemIsCopiedInThenRemoved)
{
    QTemporaryDir data;
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/quorlin-trash-XXXXXX"));
    if (!elsewhere.isValid())
        GTEST_SKIP() << "no /dev/shm";
    struct stat a {}, b {};
    ASSERT_EQ(::stat(QFile::encodeName(data.path()).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(elsewhere.path()).constData(), &b), 0);
    if (a.st_dev == b.st_dev)
        GTEST_SKIP() << "one file system";
    const QString path = elsewhere.filePath("capture.png");
    ASSERT_TRUE(writeFile(path, "pixels"));
    ASSERT_EQ(HomeTrash(data.path()).moveToTrash(path), QStringLiteral("capture.png"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(QuorlinTest::fileContents(data.path() + "/Trash/files/capture.png"), QByteArray("pixels"));
}
