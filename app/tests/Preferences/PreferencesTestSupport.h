#pragma once

#include <QuorlinApp/Preferences/Kit/PDropdown.h>
#include <QuorlinApp/Settings/AppSettings.h>
#include <QuorlinApp/Settings/SettingsEnvironment.h>

#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A settings object over the process's standard store, which the localisation reads, so that a
// language chosen in the preferences shows in their texts. The store is emptied before and after,
// and the language starts as given.
class StandardSettings {
public:
    explicit StandardSettings(AppLanguage language = AppLanguage::english)
    {
        UserDefaults::standard().clear();
        setPreferredAppLanguage(language);
        QDir().mkpath(documents());
        SettingsEnvironment environment;
        environment.defaults = &UserDefaults::standard();
        environment.documentsFolder = [this] { return documents(); };
        environment.mainDisplayID = [] { return quint32(1); };
        environment.uptime = [] { return 1000.0; };
        settings_ = std::make_unique<AppSettings>(environment);
    }
    ~StandardSettings()
    {
        settings_.reset();
        UserDefaults::standard().clear();
        BuildInformation::resetOverrides();
        QuorlinModalRouter::setRunAlert({});
        QuorlinModalRouter::setRunPanel({});
    }

    AppSettings* get() const { return settings_.get(); }
    AppSettings* operator->() const { return settings_.get(); }
    UserDefaults& store() const { return UserDefaults::standard(); }
    QString documents() const { return folder_.filePath(QStringLiteral("Documents")); }
    QString folder() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    std::unique_ptr<AppSettings> settings_;
};

// What a scripted alert saw.
struct SeenAlert {
    QString title;
    QString text;
    QStringList buttons;
    QString defaultButton;
    int shown = 0;
};

// Answers every alert with the button at `index` (0 first) and records it.
inline void answerAlerts(SeenAlert& seen, int index)
{
    QuorlinModalRouter::setRunAlert([&seen, index](QMessageBox& box) {
        ++seen.shown;
        seen.title = box.text();
        seen.text = box.informativeText();
        seen.buttons.clear();
        for (QAbstractButton* button : box.buttons())
            seen.buttons.append(button->text());
        if (box.defaultButton())
            seen.defaultButton = box.defaultButton()->text();
        return 1000 + index;
    });
}

// The dropdown's option titles in order (it is opened to list them, then closed).
inline QStringList titlesOf(PDropdown* dropdown)
{
    dropdown->setExpanded(true);
    QStringList titles;
    for (QAbstractButton* row : dropdown->rows())
        titles.append(row->text());
    dropdown->setExpanded(false);
    return titles;
}

// Opens the dropdown and clicks the option of this title; a failure when it has none.
inline void choose(PDropdown* dropdown, const QString& title)
{
    dropdown->setExpanded(true);
    for (QAbstractButton* row : dropdown->rows()) {
        if (row->text() == title) {
            row->click();
            return;
        }
    }
    ADD_FAILURE() << "no option " << title.toStdString();
}
