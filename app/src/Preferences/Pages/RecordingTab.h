#pragma once

#include "Preferences/PreferencesServices.h"
#include "Preferences/TabScroll.h"

class AppSettings;
class DeviceDiscoveryCache;

// Screen recording: how a recording starts, the smart-recording options, the microphone and
// system sound, and a button in the title that starts or stops a recording.
class RecordingTab : public TabScroll {
    Q_OBJECT
public:
    RecordingTab(AppSettings* settings, const PreferencesServices& services, QWidget* parent = nullptr);

    // The microphone menu: "Off (Video Only)" (""), "System Default" ("default"), then every
    // connected microphone. Sources whose identifier is blank, "default" or a monitor of an output
    // ("….monitor") are left out, so every option has a value of its own.
    static QList<QPair<QString, QString>> microphoneOptions(const DeviceDiscoveryCache& devices);
    // The title button's label for the recording state.
    static QString recordButtonTitle(bool isRecording);
};
