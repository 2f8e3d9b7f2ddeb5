#include "Localization/QtStandardTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt's catalogues by module; "qtbase" holds the dialogs and widgets.
const char* const catalogues[] = { "qtbase", "qtmultimedia" };

QLocale localeOf(AppLanguage language)
{
    switch (language) {
    case AppLanguage::korean:
        return QLocale(QLocale::Korean, QLocale::SouthKorea);
    case AppLanguage::khmer:
        return QLocale(QLocale::Khmer, QLocale::Cambodia);
    case AppLanguage::japanese:
        return QLocale(QLocale::Japanese, QLocale::Japan);
    case AppLanguage::chinese:
        return QLocale(QLocale::Chinese, QLocale::China);
    case AppLanguage::english:
        break;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

QtStandardTranslations::QtStandardTranslations(QString folder)
    : folder_(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : std::move(folder))
{
}

QtStandardTranslations::~QtStandardTranslations()
{
    for (const auto& translator : installed_)
        QCoreApplication::removeTranslator(translator.get());
}

bool QtStandardTranslations::apply(AppLanguage language)
{
    for (const auto& translator : installed_)
        QCoreApplication::removeTranslator(translator.get());
    installed_.clear();
    if (language == AppLanguage::english)
        return false;
    const QLocale locale = localeOf(language);
    for (const char* catalogue : catalogues) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"), folder_))
            continue;
        QCoreApplication::installTranslator(translator.get());
        installed_.push_back(std::move(translator));
    }
    return !installed_.empty();
}

QStringList QtStandardTranslations::installedFiles() const
{
    QStringList files;
    for (const auto& translator : installed_)
        files.append(translator->filePath());
    return files;
}
