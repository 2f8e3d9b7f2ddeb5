#include <QuorlinCore/Storage/CaptureStorage.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

struct LocationsScope {
    explicit LocationsScope(CaptureStorage::Locations locations)
    {
        CaptureStorage::setLocationsProvider([locations] { return locations; });
    }
    ~LocationsScope() { CaptureStorage::setLocationsProvider({}); }
};

QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

}  // namespace

TEST(CaptureStorage, DownloadsFolderIsCreatedWhenMissing)
{
    QTemporaryDir home;
    const QString downloads = home.filePath(QStringLiteral("Files/Downloads"));
    LocationsScope scope({downloads, home.path()});
    const QString folder = CaptureStorage::defaultCaptureDirectory();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(folder, canonical(downloads));
}

TEST(CaptureStorage, WithoutADownloadsFolderHomeDownloadsIsUsed)
{
    QTemporaryDir home;
    LocationsScope scope({QString(), home.path()});
    const QString folder = CaptureStorage::defaultCaptureDirectory();
    EXPECT_EQ(folder, canonical(home.path()) + QStringLiteral("/Downloads"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(CaptureStorage, SymbolicLinksResolveToTheirTarget)
{
    QTemporaryDir home;
    const QString target = home.filePath(QStringLiteral("disk/captures"));
    const QString link = home.filePath(QStringLiteral("Downloads"));

    // The link's target does not exist yet: it is created through the link.
    ASSERT_TRUE(QFile::link(target, link));
    {
        LocationsScope scope({link, home.path()});
        const QString folder = CaptureStorage::defaultCaptureDirectory();
        EXPECT_TRUE(QFileInfo(target).isDir());
        EXPECT_EQ(folder, canonical(target));
        EXPECT_FALSE(QFileInfo(folder).isSymLink());
    }

    // A link on the way (home/Links → home/disk) is resolved as well.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("disk")), home.filePath(QStringLiteral("Links"))));
    LocationsScope scope({home.filePath(QStringLiteral("Links/new")), home.path()});
    EXPECT_EQ(CaptureStorage::defaultCaptureDirectory(), canonical(home.path()) + QStringLiteral("/disk/new"));
}

TEST(CaptureStorage, FolderIsReturnedEvenWhenItCannotBeCreated)
{
    QTemporaryDir home;
    const QString blocker = home.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    LocationsScope scope({blocker + QStringLiteral("/Downloads"), home.path()});
    EXPECT_EQ(CaptureStorage::defaultCaptureDirectory(), canonical(blocker) + QStringLiteral("/Downloads"));
}
