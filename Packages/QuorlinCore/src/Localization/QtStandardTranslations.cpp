#include "Localization/QtStandardTranslations.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt's catalogues by module; "qtbase" holds the dialogs and widgets.
const char* const catalogues[] = { "qtbase", "qtmultimedia" };

// Texts Qt 6 asks for under a context of its own that the catalogues of several languages still
// hold under the context Qt 5 used: the kinds a file dialog lists in its type column ("Folder",
// "Drive", "File") moved from the file dialog to the file icon provider. Without this the type
// column of a Korean file dialog reads "Folder".
const struct {
    const char* context;
    const char* formerContext;
} movedContexts[] = {
    { "QAbstractFileIconProvider", "QFileDialog" },
    { "QFileIconProvider", "QFileDialog" },
};

// Answers the moved contexts from the catalogue's text under the former context.
class MovedContextTranslator : public QTranslator {
public:
    explicit MovedContextTranslator(const QTranslator& catalogue)
        : catalogue_(catalogue)
    {
    }

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        if (!context)
            return {};
        for (const auto& moved : movedContexts) {
            if (qstrcmp(context, moved.context) != 0)
                continue;
            QString text = catalogue_.translate(moved.formerContext, sourceText, disambiguation, n);
            if (text.isEmpty() && disambiguation && *disambiguation)
                text = catalogue_.translate(moved.formerContext, sourceText, nullptr, n);
            return text;
        }
        return {};
    }

private:
    const QTranslator& catalogue_;
};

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
    removeAll();
}

void QtStandardTranslations::removeAll()
{
    if (aliases_)
        QCoreApplication::removeTranslator(aliases_.get());
    aliases_.reset();
    for (const auto& translator : installed_)
        QCoreApplication::removeTranslator(translator.get());
    installed_.clear();
}

bool QtStandardTranslations::apply(AppLanguage language)
{
    removeAll();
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
    if (installed_.empty())
        return false;
    // The first is Qt's base catalogue, where the file dialog's texts are.
    auto moved = std::make_unique<MovedContextTranslator>(*installed_.front());
    QCoreApplication::installTranslator(moved.get());
    aliases_ = std::move(moved);
    return true;
}

QStringList QtStandardTranslations::installedFiles() const
{
    QStringList files;
    for (const auto& translator : installed_)
        files.append(translator->filePath());
    return files;
}
