#include "Preferences/Pages/PreferencesPages.h"

#include "Preferences/Pages/CursorClickTab.h"
#include "Preferences/Pages/DrawingTab.h"
#include "Preferences/Pages/GeneralTab.h"
#include "Preferences/Pages/KeysTab.h"
#include "Preferences/Pages/LectureTab.h"
#include "Preferences/Pages/RecordingTab.h"
#include "Preferences/Pages/ShortcutsTab.h"
#include "Preferences/Pages/SpotlightTab.h"
#include "Preferences/Pages/WebcamTab.h"
#include "Preferences/Pages/ZoomTab.h"
#include "Preferences/TabScroll.h"

QWidget* PreferencesPages::build(PreferencesTab tab, const PreferencesPageContext& context)
{
    switch (tab) {
    case PreferencesTab::general:
        return new GeneralTab(context.settings);
    case PreferencesTab::lecture:
        return new LectureTab(context.settings, context.services);
    case PreferencesTab::cursorClick:
        return new CursorClickTab(context.settings);
    case PreferencesTab::spotlight:
        return new SpotlightTab(context.settings);
    case PreferencesTab::zoom:
        return new ZoomTab(context.settings);
    case PreferencesTab::drawing:
        return new DrawingTab(context.settings);
    case PreferencesTab::keys:
        return new KeysTab(context.settings);
    case PreferencesTab::recording:
        return new RecordingTab(context.settings, context.services);
    case PreferencesTab::webcam:
        return new WebcamTab(context.settings, context.services);
    case PreferencesTab::shortcuts:
        return new ShortcutsTab(context.edition, context.services.hotkeys);
    }
    return new TabScroll;
}
