#pragma once

#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Hotkeys/GlobalModeShortcut.h>
#include <QuorlinCore/Hotkeys/HotkeyActionID.h>

#include <QMetaType>
#include <QString>

#include <optional>

// A command produced by a hotkey (the hotkey manager's `Hotkey`). Three kinds carry a value:
// drawColor (index 0 to 5 into the drawing colour palette of keys 1 to 6), drawTool (the drawing
// tool) and registeredAction (the action's id); the others carry none.
class HotkeyCommand {
public:
    enum class Kind {
        drawColor,
        drawTool,
        registeredAction,
        toggleSpotlight,
        toggleZoom,
        toggleDraw,
        toggleLectureHero,
        toggleLecturePresentation,
        toggleKeyClickBundle,
        toggleCursorHalo,
        clearDrawing,
        exitMode,
        captureScreenshotArea,
        captureScreenshotFull,
        captureScreenshotWindow,
        captureScrollArea,
        toggleRecording,
        pauseRecording,
        drawUndo,
        drawRedo,
        toggleFill,
        toggleAutoFade,
        resetNumberStamp,
        toggleShapeRecognition,
        toggleLectureTheme,
        toggleDrawingToolbarChrome,
        prevPage,
        nextPage,
        togglePassthrough,
        toggleWebcamPIP,
        togglePresentationTheme,
        toggleToolMinimized,
        addSessionBookmark,
    };

    // A command without a value (drawColor, drawTool and registeredAction have their own makers).
    HotkeyCommand(Kind kind = Kind::exitMode);
    static HotkeyCommand drawColor(int index);
    static HotkeyCommand drawTool(DrawingTool tool);
    static HotkeyCommand registeredAction(const HotkeyActionID& id);

    Kind kind() const { return m_kind; }
    // drawColor only: 0 to 5.
    int colorIndex() const { return m_colorIndex; }
    // drawTool only.
    DrawingTool tool() const { return m_tool; }
    // registeredAction only.
    HotkeyActionID actionID() const { return HotkeyActionID(m_text); }

    // The case name ("toggleSpotlight", "drawColor").
    QString caseName() const;
    // What the application's repeat filter keys on: "drawColor:" and the index, "drawTool:" and the
    // tool's raw value, "registered:" and the action id, else the case name.
    QString dispatchIdentifier() const;

    bool operator==(const HotkeyCommand&) const = default;

    // The toggle command of a mode shortcut, in case order toggleSpotlight … toggleCursorHalo.
    static HotkeyCommand forModeShortcut(GlobalModeShortcut shortcut);
    // toggleSpotlight for key code 13 (W), toggleZoom for 6 (Z), none otherwise (through the
    // presentation pointer effect shortcuts).
    static std::optional<HotkeyCommand> presentationPointerEffectHotkey(int keyCode);

private:
    Kind m_kind;
    int m_colorIndex = 0;
    DrawingTool m_tool = DrawingTool::select;
    QString m_text;
};

Q_DECLARE_METATYPE(HotkeyCommand)
