#pragma once

#include <QString>

// Where the preferences send the user to grant screen capture, microphone or camera access.
// Linux has no privacy pane to open, so each anchor has a short help page of ours that says how
// that access works on Linux; open() writes the page into the cache folder and opens it in the
// browser through the desktop service.
class SystemSettingsLink {
public:
    SystemSettingsLink() = delete;

    static constexpr const char* screenCaptureAnchor = "Privacy_ScreenCapture";
    static constexpr const char* microphoneAnchor = "Privacy_Microphone";
    static constexpr const char* cameraAnchor = "Privacy_Camera";
    // Global shortcuts and input (the X server's XTest and XInput2 extensions).
    static constexpr const char* accessibilityAnchor = "Privacy_Accessibility";

    // Opens the help page of the anchor. An anchor we have no page for opens nothing (it never
    // becomes part of a path). False when nothing was opened.
    static bool open(const QString& anchor);
    static bool screenRecording();
    static bool microphone();
    static bool camera();

    // The file the anchor's page is written to (empty for an unknown anchor).
    static QString helpPagePath(const QString& anchor);
};
