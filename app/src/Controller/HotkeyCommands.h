#pragma once

#include <QuorlinApp/Controller/HotkeyDispatcher.h>
#include <QuorlinCore/Hotkeys/HotkeyActionID.h>
#include <QuorlinCore/Hotkeys/HotkeyCommand.h>
#include <QuorlinCore/Overlay/PresentationPointerEffect.h>

#include <QObject>
#include <QString>

#include <functional>

class AppSettings;
class CaptureCommands;
class DrawingChromeHost;
class DrawingToolDisplay;
class EscapeHandler;
class LectureDisplayController;
class ModeController;
class PresentationController;
class RecordingCommands;

// What each hotkey command does once it passed the dispatch checks: the command table of the
// application. Every command reaches the object that carries it out, given to the constructor.
// GUI thread only.
class HotkeyCommands : public QObject, public HotkeyHandler {
    Q_OBJECT
public:
    // The accent and duration of every toast of the live tools.
    static QColor toastAccent();
    static constexpr double toastDuration = 2.0;

    struct Hooks {
        // Whether the drawing keys may act for the pointer's display. The system hot keys, which
        // hold that rule and are built after these commands, set it as they are made; unset,
        // clear all acts whatever display the pointer is on.
        std::function<bool()> drawingShortcutsAllowedForCurrentMouse;
        // Test seam: shows a toast; unset, the transient toast with the live tools' accent for 2 s.
        std::function<void(const QString&)> showToast;
    };

    // The still captures and the screen recording run through `captures` and `recording`; the
    // presentation's pages, chrome and pointer effects through `presentation` and `displays`;
    // the drawing tool bar's chrome through `drawingChrome`.
    HotkeyCommands(AppSettings& settings, ModeController& modes, EscapeHandler& escape, DrawingToolDisplay& tools,
        CaptureCommands& captures, RecordingCommands& recording, PresentationController& presentation,
        LectureDisplayController& displays, DrawingChromeHost& drawingChrome, QObject* parent = nullptr);

    Hooks hooks;

    // Whether the command does something in this build: false for the commands whose subsystem
    // is not there. Their keys stay with the other applications.
    bool canRun(const HotkeyCommand& command) const;
    bool canRunRegistered(const HotkeyActionID& id) const;

    void handleHotkey(const HotkeyCommand& command) override;
    void handleRegisteredHotkey(const HotkeyActionID& id) override;
    void clearCurrentDrawingPageFromShortcut();
    void addSessionBookmarkFromShortcut();

private:
    void toast(const QString& text);
    void pauseRecording();

    AppSettings& settings_;
    ModeController& modes_;
    EscapeHandler& escape_;
    DrawingToolDisplay& tools_;
    CaptureCommands& captures_;
    RecordingCommands& recording_;
    PresentationController& presentation_;
    LectureDisplayController& displays_;
    DrawingChromeHost& drawingChrome_;
};
