#pragma once

#include <QString>

#include <functional>

class UserDefaults;

// What the settings object reads from outside itself. The application uses `standard()`; tests
// hand in stores over temporary files, a temporary Documents folder and scripted clocks.
struct SettingsEnvironment {
    // The application's user defaults (standard domain).
    UserDefaults* defaults = nullptr;
    // The former product's user defaults, copied once; nullptr when there is none.
    UserDefaults* formerProduct = nullptr;
    // The user's Documents folder; empty when the system names none.
    std::function<QString()> documentsFolder;
    // The identifier of the main display (0 when there is no display).
    std::function<quint32()> mainDisplayID;
    // Seconds of system uptime (a monotonic clock).
    std::function<double()> uptime;

    static SettingsEnvironment standard();
    // The XDG Documents folder.
    static QString standardDocumentsFolder();
};
