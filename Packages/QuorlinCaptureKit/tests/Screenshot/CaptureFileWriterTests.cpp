#include <QuorlinCaptureKit/Screenshot/CaptureFileWriter.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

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
    EXPECT_EQ(contents(*first), QByteArray("first"));
    EXPECT_EQ(contents(*second), QByteArray("second"));
    EXPECT_EQ(contents(*third), QByteArray("third"));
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
