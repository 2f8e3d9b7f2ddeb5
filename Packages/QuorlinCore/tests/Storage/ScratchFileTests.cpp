#include <QuorlinCore/Storage/ScratchFile.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

// Whether another holder could take the file's lock now (the way a later start looks).
bool lockIsFree(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool free = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    ::close(descriptor);
    return free;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// A scratch file is locked as soon as it has its name, for as long as its object lives: the
// clean-up of a later start leaves it alone, and it goes with its object unless kept. Moved, it
// keeps its lock and its removal.
TEST(ScratchFile, IsHeldWhileItsObjectLivesAndGoesWithIt)
{
    QTemporaryDir folder;
    const QStringList pattern { QStringLiteral(".quorlin-audio-*.m4a") };
    QString path;
    {
        std::unique_ptr<ScratchFile> scratch
            = ScratchFile::create(folder.path(), QStringLiteral(".quorlin-audio-"), QStringLiteral(".m4a"));
        ASSERT_TRUE(scratch);
        path = scratch->path();
        EXPECT_TRUE(QFileInfo(path).fileName().contains(
            QRegularExpression(QStringLiteral("^\\.quorlin-audio-[A-Za-z0-9]{6}\\.m4a$"))))
            << path.toStdString();
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_FALSE(lockIsFree(path));
        EXPECT_EQ(ScratchFile::removeAbandoned(folder.path(), pattern), 0);
        EXPECT_TRUE(QFile::exists(path));

        const QString moved = folder.filePath(QStringLiteral("quorlin-book-1.m4a"));
        ASSERT_TRUE(scratch->moveTo(moved));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(lockIsFree(moved));
        EXPECT_EQ(ScratchFile::removeAbandoned(folder.path(), { QStringLiteral("quorlin-book-*.m4a") }), 0);
        path = moved;
    }
    EXPECT_EQ(filesIn(folder.path()), QStringList()) << "the file goes with its object";

    // Kept (moved into place as the user's file), it stays; its lock goes with the object.
    {
        std::unique_ptr<ScratchFile> scratch
            = ScratchFile::create(folder.path(), QStringLiteral("quorlin-export-"), QStringLiteral(".mp4"));
        ASSERT_TRUE(scratch);
        ASSERT_TRUE(scratch->moveTo(folder.filePath(QStringLiteral("lecture.mp4"))));
        scratch->keep();
    }
    EXPECT_EQ(filesIn(folder.path()), QStringList({ QStringLiteral("lecture.mp4") }));
    EXPECT_TRUE(lockIsFree(folder.filePath(QStringLiteral("lecture.mp4"))));

    // Two at once never share a name.
    std::unique_ptr<ScratchFile> one = ScratchFile::create(folder.path(), QStringLiteral("a-"), QString());
    std::unique_ptr<ScratchFile> two = ScratchFile::create(folder.path(), QStringLiteral("a-"), QString());
    ASSERT_TRUE(one && two);
    EXPECT_NE(one->path(), two->path());

    // A folder that cannot be written gives nothing, with the reason in errno.
    errno = 0;
    EXPECT_FALSE(ScratchFile::create(folder.filePath(QStringLiteral("missing")), QStringLiteral("a-"), QString()));
    EXPECT_EQ(errno, ENOENT);
}

// At the next start, what a killed process left goes; a file that a running process still holds
// stays, and so does everything that is not a regular file of the pattern (a link is never
// followed, a FIFO never waited on).
TEST(ScratchFile, WhatAKilledProcessLeftGoesAndWhatARunningOneHoldsStays)
{
    QTemporaryDir folder;
    const QStringList pattern { QStringLiteral("quorlin-book-*.m4a"), QStringLiteral(".quorlin-audio-*.m4a") };
    const QString left = folder.filePath(QStringLiteral(".quorlin-audio-abc123.m4a"));
    const QString held = folder.filePath(QStringLiteral("quorlin-book-held.m4a"));
    const QString other = folder.filePath(QStringLiteral("session-1.m4a"));
    const QString target = folder.filePath(QStringLiteral("target.m4a"));
    for (const QString& file : { left, other, target }) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(target, folder.filePath(QStringLiteral("quorlin-book-link.m4a"))));
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("quorlin-book-fifo.m4a"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("quorlin-book-folder.m4a")));

    // Another process holds one file, as a running merge or film does.
    QProcess holder;
    holder.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import fcntl, sys, time\n"
                           "f = open(sys.argv[1], 'a')\n"
                           "fcntl.flock(f, fcntl.LOCK_EX)\n"
                           "time.sleep(600)\n"),
            held });
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QFile::exists(held) && !lockIsFree(held); }));

    EXPECT_EQ(ScratchFile::removeAbandoned(folder.path(), pattern), 1);
    EXPECT_EQ(filesIn(folder.path()),
        QStringList({ QStringLiteral("quorlin-book-fifo.m4a"), QStringLiteral("quorlin-book-folder.m4a"),
            QStringLiteral("quorlin-book-held.m4a"), QStringLiteral("quorlin-book-link.m4a"),
            QStringLiteral("session-1.m4a"), QStringLiteral("target.m4a") }));

    // Killed, its lock goes with it: the next look removes its file.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_EQ(ScratchFile::removeAbandoned(folder.path(), pattern), 1);
    EXPECT_FALSE(QFile::exists(held));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(ScratchFile::removeAbandoned(folder.filePath(QStringLiteral("missing")), pattern), 0);
}
