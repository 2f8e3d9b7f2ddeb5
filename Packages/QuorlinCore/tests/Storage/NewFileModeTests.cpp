#include <QuorlinCore/Storage/FileMoves.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

// A file Quorlin puts in place is as open as the user's umask says, whatever the umask.
TEST(NewFileMode, FollowsTheUmask)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const mode_t previous = ::umask(022);
    struct Case {
        mode_t umask;
        unsigned mode;
    } cases[] = { { 022, 0644 }, { 002, 0664 }, { 077, 0600 }, { 027, 0640 } };
    for (const Case& c : cases) {
        ::umask(c.umask);
        EXPECT_EQ(FileMoves::newFileMode(), c.mode) << std::oct << c.umask;
        const QString path = dir.filePath(QString::number(c.umask, 8));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_TRUE(FileMoves::applyNewFileMode(path));
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, c.mode) << std::oct << c.umask;
    }
    ::umask(previous);
}
