#include "Preferences/Pages/PreferencesPages.h"

#include "Preferences/Pages/GeneralTab.h"
#include "Preferences/TabScroll.h"

QWidget* PreferencesPages::build(PreferencesTab tab, const PreferencesPageContext& context)
{
    switch (tab) {
    case PreferencesTab::general:
        return new GeneralTab(context.settings);
    case PreferencesTab::lecture:
    case PreferencesTab::cursorClick:
    case PreferencesTab::spotlight:
    case PreferencesTab::zoom:
    case PreferencesTab::drawing:
    case PreferencesTab::keys:
    case PreferencesTab::recording:
    case PreferencesTab::webcam:
    case PreferencesTab::shortcuts:
        break;
    }
    return new TabScroll;
}
