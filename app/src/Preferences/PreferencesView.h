#pragma once

#include "Preferences/ChalkDustOverlay.h"
#include "Preferences/PreferencesServices.h"
#include "Preferences/PreferencesTab.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppSettings;
class PreferencesHeader;
class PreferencesSidebar;
class QStackedWidget;
class QStyle;

// The content of the preferences window: the header strip, the numbered sidebar of the pages the
// edition offers and the selected page, over a dark chalkboard background.
//
// A change of any setting (here or elsewhere) refreshes the shown values in place; the widgets
// stay, so focus and an open list survive. A change of the language rebuilds the content in the
// new language, keeping the selected page.
class PreferencesView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QuorlinEdition edition;
        // Starts the new instance after a reset; false when that failed.
        std::function<bool()> relaunch;
        // The application's commands, grab reports, devices and displays for the pages.
        PreferencesServices services = {};
    };
    PreferencesView(AppSettings* settings, PreferencesTab selection, Options options, QWidget* parent = nullptr);
    PreferencesView(
        AppSettings* settings, PreferencesTab selection = PreferencesTab::general, QWidget* parent = nullptr);
    ~PreferencesView() override;

    // "Quorlin Preferences" in the interface language.
    static QString windowTitle();

    PreferencesTab selection() const { return selection_; }
    void setSelection(PreferencesTab tab);
    // The page shown: the selection when the edition offers it, else General.
    PreferencesTab shownTab() const;
    QWidget* currentPage() const;
    PreferencesSidebar* sidebar() const { return sidebar_; }
    PreferencesHeader* header() const { return header_; }
    QList<PreferencesTab> tabs() const;

public slots:
    // Re-reads every shown setting.
    void refreshValues();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void rebuildForLanguage();
    void showPage();
    void applyLook(QWidget* root);
    void watchSettings();

    AppSettings* settings_;
    PreferencesTab selection_;
    Options options_;
    QPointer<QWidget> content_;
    PreferencesHeader* header_ = nullptr;
    PreferencesSidebar* sidebar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QMap<PreferencesTab, QWidget*> builtPages_;
    ChalkDustOverlay dust_;
    QStyle* style_;
    bool rebuildPending_ = false;
};
