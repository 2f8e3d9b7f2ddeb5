#pragma once

#include "Preferences/DisplayLabels.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class DeviceDiscoveryCache;
class HotkeyManager;

// The commands of the running application that some pages offer (the lecture displays, the tool
// start positions, screen recording). Without them (a window shown on its own, in a test) the
// swap writes both display settings directly and the others do nothing.
class PreferencesCommands {
public:
    virtual ~PreferencesCommands() = default;
    virtual void swapLectureDisplayRoles() = 0;
    virtual void saveCurrentToolPositions() = 0;
    virtual void resetToolPositions() = 0;
    virtual void toggleRecording(bool chooseScreenForFullRecording) = 0;
};

// What the lecture page shows of the slide deck.
struct LectureDeckStatus {
    int pageCount = 0;
    std::optional<QString> displayName;
    bool isLoading = false;
};

// Where the pages find what lies outside the settings. Every member may stay empty: the pages
// then use the application's own (the connected displays, the shared device cache, the settings'
// deck loader), and go without commands and grab reports.
struct PreferencesServices {
    PreferencesCommands* commands = nullptr;
    // Reports the shortcuts another program has grabbed first.
    HotkeyManager* hotkeys = nullptr;
    DeviceDiscoveryCache* devices = nullptr;
    std::function<QList<DisplayDescription>()> displays;
    // Read at every refresh of the page.
    std::function<LectureDeckStatus()> deckStatus;
};

// Commands given as functions (the application controller fills them in); an empty function does
// nothing.
class PreferencesCommandHooks : public PreferencesCommands {
public:
    std::function<void()> swap;
    std::function<void()> saveToolPositions;
    std::function<void()> resetToolPositionsHook;
    std::function<void(bool)> toggle;

    void swapLectureDisplayRoles() override
    {
        if (swap)
            swap();
    }
    void saveCurrentToolPositions() override
    {
        if (saveToolPositions)
            saveToolPositions();
    }
    void resetToolPositions() override
    {
        if (resetToolPositionsHook)
            resetToolPositionsHook();
    }
    void toggleRecording(bool chooseScreenForFullRecording) override
    {
        if (toggle)
            toggle(chooseScreenForFullRecording);
    }
};
