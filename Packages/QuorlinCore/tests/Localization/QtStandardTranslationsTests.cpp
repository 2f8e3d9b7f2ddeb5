#include <QuorlinCore/Localization/QtStandardTranslations.h>

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>

#include <gtest/gtest.h>

namespace {

QString cancelText()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// What a file dialog writes in its type column for a folder.
QString folderKind()
{
    return QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
}

TEST(QtStandardTranslations, QtsOwnTextsFollowTheInterfaceLanguage)
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ko.qm")))
        GTEST_SKIP() << "Qt's translations (qt6-translations-l10n) are not installed";
    const struct {
        AppLanguage language;
        bool installed;
        QString cancel;
        QString folder;
    } cases[] = {
        { AppLanguage::korean, true, QStringLiteral("취소"), QStringLiteral("폴더") },
        { AppLanguage::english, false, QStringLiteral("Cancel"), QStringLiteral("Folder") },
        { AppLanguage::japanese, true, QStringLiteral("キャンセル"), QStringLiteral("フォルダ") },
        // Qt has no Khmer catalogue: its texts stay English rather than keep the last language.
        { AppLanguage::khmer, false, QStringLiteral("Cancel"), QStringLiteral("Folder") },
        { AppLanguage::korean, true, QStringLiteral("취소"), QStringLiteral("폴더") },
    };
    {
        QtStandardTranslations translations;
        for (const auto& c : cases) {
            EXPECT_EQ(translations.apply(c.language), c.installed) << qPrintable(rawValue(c.language));
            EXPECT_EQ(cancelText(), c.cancel) << qPrintable(rawValue(c.language));
            EXPECT_EQ(folderKind(), c.folder) << qPrintable(rawValue(c.language));
        }
    }
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel")) << "the catalogues go with their owner";
    EXPECT_EQ(folderKind(), QStringLiteral("Folder"));
}

} // namespace
