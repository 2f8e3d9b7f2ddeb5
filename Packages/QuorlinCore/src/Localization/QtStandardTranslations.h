#pragma once

#include <QuorlinCore/Localization/AppLanguage.h>

#include <QString>

#include <memory>
#include <vector>

class QTranslator;

// Qt's own texts (the buttons of standard dialogs, file dialogs, context menus of text fields) in
// the interface language: Qt's translation catalogue for the language, read from Qt's
// translations folder and installed on the application. Korean and English are what Quorlin's
// own texts offer; Khmer, Japanese and Chinese get Qt's catalogue where Qt has one. Texts that Qt
// now asks for under another context than the catalogue holds them (the file dialog's "Folder")
// are found under the old one. GUI thread.
class QtStandardTranslations {
public:
    // `folder` is Qt's translations folder unless a test names another.
    explicit QtStandardTranslations(QString folder = {});
    ~QtStandardTranslations();
    QtStandardTranslations(const QtStandardTranslations&) = delete;
    QtStandardTranslations& operator=(const QtStandardTranslations&) = delete;

    // Replaces the catalogues installed before with those of `language`; false when Qt has none
    // for it (English needs none: Qt's texts are English).
    bool apply(AppLanguage language);
    // The catalogue files installed now.
    QStringList installedFiles() const;

private:
    void removeAll();

    QString folder_;
    std::vector<std::unique_ptr<QTranslator>> installed_;
    // Qt's texts whose context moved since the catalogue was made, answered from the first of
    // `installed_`; set while that is.
    std::unique_ptr<QTranslator> aliases_;
};
