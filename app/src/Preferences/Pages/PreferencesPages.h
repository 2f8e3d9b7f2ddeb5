#pragma once

#include "Preferences/PreferencesTab.h"

class AppSettings;
class QWidget;

// What every page is built with.
struct PreferencesPageContext {
    AppSettings* settings = nullptr;
};

// Builds the page of a tab: each page lives in its own file (a TabScroll subclass or a function
// returning one) and is listed once in PreferencesPages.cpp. A page not built yet shows as an
// empty TabScroll.
class PreferencesPages {
public:
    PreferencesPages() = delete;
    static QWidget* build(PreferencesTab tab, const PreferencesPageContext& context);
};
