#pragma once

// The current access state the preference pages show next to their system-settings links. Each
// query only looks; none asks the user.
class PreferencesPermissions {
public:
    PreferencesPermissions() = delete;

    static bool hasScreenRecordingAccess();
    static bool hasMicrophoneAccess();
    static bool hasCameraAccess();
};
