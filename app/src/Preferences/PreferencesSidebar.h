#pragma once

#include "Preferences/PreferencesTab.h"

#include <QWidget>

class QAbstractButton;
class QLabel;

// The numbered list of pages: the heading "Preferences", a row per offered page numbered by its
// place in this list ("01", "02", …), a rule after General and after Recording, and the version
// at the bottom. A click on a row (or Return / Space on a focused row; Up and Down move between
// rows) selects its page.
class PreferencesSidebar : public QWidget {
    Q_OBJECT
public:
    PreferencesSidebar(const QList<PreferencesTab>& tabs, PreferencesTab selection, QWidget* parent = nullptr);

    void setSelection(PreferencesTab tab);
    PreferencesTab selection() const { return selection_; }
    QList<PreferencesTab> tabs() const { return tabs_; }
    QAbstractButton* row(PreferencesTab tab) const;
    // The shown numbers and titles, in order, with "—" for each rule ("01 General", "—", …).
    QStringList entries() const;
    QString versionText() const;

    // "QUORLIN · v" and the build's version, or "dev" without one.
    static QString versionLabel();

signals:
    void selected(PreferencesTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<PreferencesTab> tabs_;
    PreferencesTab selection_;
    QList<QAbstractButton*> rows_;
    QStringList entries_;
    QLabel* version_;
};
