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

TEST(QtStandardTranslations, QtsOwnTextsFollowTheInterfaceLanguage)
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ko.qm")))
        GTEST_SKIP() << "Qt's translations (qt6-translations-l10n) are not installed";
    const struct {
        AppLanguage language;
        bool installed;
        QString cancel;
    } cases[] = {
        { AppLanguage::korean, true, QStringLiteral("취소") },
        { AppLanguage::english, false, QStringLiteral("Cancel") },
        { AppLanguage::japanese, true, QStringLiteral("キャンセル") },
        // Qt has no Khmer catalogue: its texts stay English rather than keep the last language.
        { AppLanguage::khmer, false, QStringLiteral("Cancel") },
        { AppLanguage::korean, true, QStringLiteral("취소") },
    };
    {
        QtStandardTranslations translations;
        for (const auto& c : cases) {
            EXPECT_EQ(translations.apply(c.language), c.installed) << qPrintable(rawValue(c.language));
            EXPECT_EQ(cancelText(), c.cancel) << qPrintable(rawValue(c.language));
        }
    }
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel")) << "the catalogues go with their owner";
}

} // namespace
