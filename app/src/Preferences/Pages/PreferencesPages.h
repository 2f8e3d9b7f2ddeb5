#pragma once

#include "Preferences/PreferencesServices.h"
#include "Preferences/PreferencesTab.h"

class AppSettings;
class QWidget;

// What every page is built with.
struct PreferencesPageContext {
    AppSettings* settings = nullptr;
    QuorlinEdition edition = QuorlinEdition::combo;
    PreferencesServices services;
};

// Builds the page of a tab: each page lives in its own file (a TabScroll subclass or a function
// returning one) and is listed once in PreferencesPages.cpp.
class PreferencesPages {
public:
    PreferencesPages() = delete;
    static QWidget* build(PreferencesTab tab, const PreferencesPageContext& context);
};
