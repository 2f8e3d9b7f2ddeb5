#include "SettingsHarness.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(AppSettingsSessionFolder, TheDefaultFolderIsInDocumentsAndFormerFoldersMoveIntoIt)
{
    SettingsHarness harness;
    QDir(harness.documents()).mkpath(QStringLiteral("Vostik Sessions/2024"));
    const auto settings = harness.make();
    const std::optional<QUrl> folder = settings->sessionStorageURL();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->toLocalFile(), QDir(harness.documents()).filePath(QStringLiteral("Quorlin Sessions")));
    EXPECT_TRUE(QDir(folder->toLocalFile()).exists(QStringLiteral("2024")));
    EXPECT_EQ(settings->sessionReplayStorageURL(), folder);
}

TEST(AppSettingsSessionFolder, AChosenFolderIsDecidedByItsPathAlone)
{
    SettingsHarness harness;
    // A folder bookmark left by a former version.
    harness.writeStandardFile(R"({"sessionStoragePath": "/old/place", "sessionStorageBookmark": {"$data": "AAH/"}})");
    const auto settings = harness.make();
    EXPECT_EQ(settings->sessionStorageURL()->toLocalFile(), QStringLiteral("/old/place"));

    const QString chosen = QDir(harness.folder()).filePath(QStringLiteral("Talks"));
    settings->setSessionStorageURL(QUrl::fromLocalFile(chosen));
    EXPECT_EQ(settings->sessionStoragePath(), chosen);
    EXPECT_EQ(settings->sessionStorageURL()->toLocalFile(), chosen);
    EXPECT_EQ(harness.standard().value(QStringLiteral("sessionStoragePath")).toString(), chosen);
    EXPECT_FALSE(harness.standard().contains(QStringLiteral("sessionStorageBookmark")));
}

TEST(AppSettingsSessionFolder, ABlankPathForgetsTheFolder)
{
    SettingsHarness harness;
    harness.writeStandardFile(R"({"sessionStoragePath": "/old/place", "sessionStorageBookmark": {"$data": "AAH/"}})");
    const auto settings = harness.make();
    settings->setSessionStoragePath(QStringLiteral("   "));
    EXPECT_EQ(harness.standard().value(QStringLiteral("sessionStoragePath")).toString(), QStringLiteral("   "));
    EXPECT_FALSE(harness.standard().contains(QStringLiteral("sessionStorageBookmark")));
    EXPECT_EQ(settings->sessionReplayStoragePath(), QStringLiteral("   "));
    EXPECT_EQ(settings->sessionReplayStorageURL()->toLocalFile(),
        QDir(harness.documents()).filePath(QStringLiteral("Quorlin Sessions")));
}

TEST(AppSettingsSessionFolder, ResetGoesBackToTheDefaultFolder)
{
    SettingsHarness harness;
    const auto settings = harness.make();
    settings->setSessionStorageURL(QUrl::fromLocalFile(QStringLiteral("/srv/talks")));
    harness.standard().setValue(QStringLiteral("sessionStorageBookmark"), QByteArray("x"));
    settings->resetSessionStorageURL();
    EXPECT_EQ(settings->sessionStoragePath(), QString());
    EXPECT_FALSE(harness.standard().contains(QStringLiteral("sessionStorageBookmark")));
    EXPECT_EQ(settings->sessionStorageURL()->toLocalFile(),
        QDir(harness.documents()).filePath(QStringLiteral("Quorlin Sessions")));
}

TEST(AppSettingsSessionFolder, NoDocumentsFolderMeansNoDefaultFolder)
{
    SettingsHarness harness;
    SettingsEnvironment environment;
    environment.defaults = &harness.standard();
    environment.documentsFolder = [] { return QString(); };
    environment.mainDisplayID = [] { return quint32 { 1 }; };
    environment.uptime = [] { return 0.0; };
    AppSettings settings(environment);
    EXPECT_FALSE(settings.sessionStorageURL());
    settings.setSessionStoragePath(QStringLiteral("/srv/talks"));
    EXPECT_EQ(settings.sessionStorageURL()->toLocalFile(), QStringLiteral("/srv/talks"));
}
