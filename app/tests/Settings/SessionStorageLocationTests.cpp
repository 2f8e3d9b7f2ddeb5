#include <QuorlinApp/Settings/SessionStorageLocation.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString makeFolder(const QString& parent, const QString& name, const QString& marker = QString())
{
    const QString path = QDir(parent).filePath(name);
    QDir().mkpath(path);
    if (!marker.isEmpty()) {
        QFile file(QDir(path).filePath(marker));
        file.open(QIODevice::WriteOnly);
    }
    return path;
}

} // namespace

TEST(SessionStorageLocation, BlankPathMeansTheDefaultFolderWhichIsCreated)
{
    QTemporaryDir documents;
    for (const QString& raw : { QString(), QStringLiteral("   "), QStringLiteral(" \t ") }) {
        const std::optional<QUrl> url = SessionStorageLocation::resolve(raw, documents.path());
        ASSERT_TRUE(url);
        EXPECT_EQ(url->toLocalFile(), QDir(documents.path()).filePath(QStringLiteral("Quorlin Sessions")));
        EXPECT_TRUE(QFileInfo(url->toLocalFile()).isDir());
    }
}

TEST(SessionStorageLocation, NoDocumentsFolderMeansNoDefaultFolder)
{
    EXPECT_FALSE(SessionStorageLocation::resolve(QString(), QString()));
}

TEST(SessionStorageLocation, TheFirstFormerFolderIsMovedOnceAndOnlyWhileTheDefaultIsMissing)
{
    QTemporaryDir documents;
    makeFolder(documents.path(), QStringLiteral("Tovan Sessions"), QStringLiteral("a.json"));
    makeFolder(documents.path(), QStringLiteral("Vostik Sessions"), QStringLiteral("b.json"));

    const std::optional<QUrl> url = SessionStorageLocation::resolve(QString(), documents.path());
    ASSERT_TRUE(url);
    const QDir target(url->toLocalFile());
    EXPECT_TRUE(target.exists(QStringLiteral("a.json")));
    EXPECT_FALSE(QFileInfo::exists(QDir(documents.path()).filePath(QStringLiteral("Tovan Sessions"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(documents.path()).filePath(QStringLiteral("Vostik Sessions/b.json"))));

    // Later resolutions move nothing more.
    SessionStorageLocation::resolve(QString(), documents.path());
    EXPECT_TRUE(QFileInfo::exists(QDir(documents.path()).filePath(QStringLiteral("Vostik Sessions/b.json"))));
    EXPECT_FALSE(target.exists(QStringLiteral("b.json")));
}

TEST(SessionStorageLocation, AnExistingDefaultFolderIsNeverReplaced)
{
    QTemporaryDir documents;
    makeFolder(documents.path(), QStringLiteral("Quorlin Sessions"), QStringLiteral("mine.json"));
    makeFolder(documents.path(), QStringLiteral("Tovan Sessions"), QStringLiteral("old.json"));
    const std::optional<QUrl> url = SessionStorageLocation::resolve(QString(), documents.path());
    ASSERT_TRUE(url);
    EXPECT_TRUE(QDir(url->toLocalFile()).exists(QStringLiteral("mine.json")));
    EXPECT_FALSE(QDir(url->toLocalFile()).exists(QStringLiteral("old.json")));
    EXPECT_TRUE(QFileInfo::exists(QDir(documents.path()).filePath(QStringLiteral("Tovan Sessions/old.json"))));
}

TEST(SessionStorageLocation, AChosenPathIsUsedAsItIsAfterTrimmingAndTildeExpansion)
{
    QTemporaryDir documents;
    EXPECT_EQ(SessionStorageLocation::resolve(QStringLiteral("~/Lectures"), documents.path())->toLocalFile(),
        QDir::homePath() + QStringLiteral("/Lectures"));
    EXPECT_EQ(SessionStorageLocation::resolve(QStringLiteral("  /srv/talks\t"), documents.path())->toLocalFile(),
        QStringLiteral("/srv/talks"));
    // A chosen folder leaves the default folder alone.
    EXPECT_FALSE(QFileInfo::exists(QDir(documents.path()).filePath(QStringLiteral("Quorlin Sessions"))));
}

TEST(SessionStorageLocation, OnlySpacesAndTabsAreTrimmed)
{
    EXPECT_EQ(SessionStorageLocation::trimmedPath(QStringLiteral(" \t/a b\t ")), QStringLiteral("/a b"));
    EXPECT_EQ(SessionStorageLocation::trimmedPath(QStringLiteral("\n/a\n")), QStringLiteral("\n/a\n"));
    EXPECT_EQ(SessionStorageLocation::trimmedPath(QString::fromUtf8("\u00a0/a\u3000")), QStringLiteral("/a"));
}
