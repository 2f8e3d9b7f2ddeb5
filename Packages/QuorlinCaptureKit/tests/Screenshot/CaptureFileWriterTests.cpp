#include <QuorlinCaptureKit/Screenshot/CaptureFileWriter.h>

#include <FileContents.h>
#include <ScratchFilesystem.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST(CaptureFileWriter, TakenNamesGetTheNextFreeNumber)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = QStringLiteral("Quorlin Shot 2025-03-07 14.05.09.123.png");

    const auto first = CaptureFileWriter::writeNewFile(folder.path(), name, "first");
    const auto second = CaptureFileWriter::writeNewFile(folder.path(), name, "second");
    const auto third = CaptureFileWriter::writeNewFile(folder.path(), name, "third");
    ASSERT_TRUE(first && second && third);

    EXPECT_EQ(QFileInfo(*first).fileName(), name);
    EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("Quorlin Shot 2025-03-07 14.05.09.123 (2).png"));
    EXPECT_EQ(QFileInfo(*third).fileName(), QStringLiteral("Quorlin Shot 2025-03-07 14.05.09.123 (3).png"));
    // Nothing was replaced.
    EXPECT_EQ(QuorlinTest::fileContents(*first), QByteArray("first"));
    EXPECT_EQ(QuorlinTest::fileContents(*second), QByteArray("second"));
    EXPECT_EQ(QuorlinTest::fileContents(*third), QByteArray("third"));
}

TEST(CaptureFileWriter, ALinkOfTheSameNameIsNeitherFollowedNorReplaced)
{
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(folder.isValid() && elsewhere.isValid());
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("victim.txt"));
    ASSERT_TRUE(QFile::link(target, QDir(folder.path()).filePath(QStringLiteral("shot.png"))));

    const auto written = CaptureFileWriter::writeNewFile(folder.path(), QStringLiteral("shot.png"), "png");
    ASSERT_TRUE(written);
    EXPECT_EQ(QFileInfo(*written).fileName(), QStringLiteral("shot (2).png"));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(CaptureFileWriter, NamesThatLeaveTheFolderAreRefused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString names[]
        = { QStringLiteral("../escape.png"), QStringLiteral("sub/dir.png"), QStringLiteral(".."), QString() };
    for (const QString& name : names) {
        QString error;
        EXPECT_FALSE(CaptureFileWriter::writeNewFile(folder.path(), name, "x", &error)) << name.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("../escape.png"))));
}

TEST(CaptureFileWriter, AMissingFolderFailsWithAReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString error;
    EXPECT_FALSE(CaptureFileWriter::writeNewFile(
        QDir(folder.path()).filePath(QStringLiteral("missing")), QStringLiteral("a.png"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CaptureFileWriter, AFileSystemThatRefusesTheBytesLeavesNothingAndSaysWhy)
{
    struct Case {
        const char* name;
        bool readOnly;
        QString reason;
    };
    const Case cases[] = {
        {"bigger than the free room", false, QStringLiteral("No space left on device")},
        {"read-only", true, QStringLiteral("Read-only file system")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorlinTest::ScratchFilesystem scratch(64 * 1024);
        if (!scratch.isMounted()) {
            GTEST_SKIP() << qPrintable(scratch.whyNotMounted());
        }
        if (c.readOnly) {
            ASSERT_TRUE(scratch.makeReadOnly());
        }
        QString error;
        EXPECT_FALSE(
            CaptureFileWriter::writeNewFile(scratch.path(), QStringLiteral("shot.png"), QByteArray(256 * 1024, 'p'), &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_TRUE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST(CaptureFileWriter, AWriterKilledMidwayNeverLeavesAPartialFileUnderTheName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray data(64 * 1024 * 1024, 'p');
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CaptureFileWriter::writeNewFile(folder.path(), QStringLiteral("shot.png"), data);
        ::_exit(0);
    }
    // Killed as soon as anything shows up in the folder.
    const QDir dir(folder.path());
    for (int i = 0; i < 200000 && dir.entryList(QDir::Files | QDir::Hidden).isEmpty(); ++i)
        ::usleep(50);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const QFileInfo named(dir.filePath(QStringLiteral("shot.png")));
    if (named.exists()) {
        EXPECT_EQ(named.size(), data.size()) << "a partial capture under its final name";
    }
    SUCCEED();
}
