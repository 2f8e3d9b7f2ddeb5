#pragma once

// The live state the key map depends on. The application keeps it current through the hotkey
// manager's setters.
struct HotkeyModeFlags {
    // The overlay mode is draw.
    bool drawModeActive = false;
    // A text item on the drawing canvas is being edited.
    bool textEditingActive = false;
    // The drawing canvas lets the pointer through to the applications below.
    bool pointerPassthroughActive = false;
    // The overlay mode is presentation.
    bool presentationModeActive = false;
    // The pointer is on another display than the one that holds the input-taking drawing canvas.
    bool mouseOutsideCanvas = false;
    // There is something for Escape (exitMode) to end: a mode, a selection, a capture or a
    // recording flow. Without it Escape is left to the focused application.
    bool exitModeAvailable = false;
    // A dialog of ours (an alert, a file or font dialog, the preferences) or a text field of ours
    // has the keyboard: no global, tool or drawing key acts, and none is kept from it.
    bool keyboardOwnedByDialog = false;
    // A window of ours that asks the user something without being a dialog (the preferences, the
    // window picker) is active: the keys typed at it are its own, so only the capture, recording
    // and mode shortcuts act, as over any other program; no tool, drawing or presentation key, and
    // Escape ends no mode.
    bool toolKeysOwnedByWindow = false;

    // Draw mode on, and text editing, pointer pass-through and pointer-outside-canvas all off.
    bool canvasActive() const
    {
        return drawModeActive && !textEditingActive && !pointerPassthroughActive && !mouseOutsideCanvas;
    }
    // Draw or presentation mode, whatever the other flags.
    bool drawOrPresentation() const { return drawModeActive || presentationModeActive; }

    bool operator==(const HotkeyModeFlags&) const = default;
};
