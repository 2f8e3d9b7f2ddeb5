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
class DrawingToolDisplay;
class EscapeHandler;
class ModeController;
class RecordingCommands;

// What each hotkey command does once it passed the dispatch checks: the command table of the
// application. Commands whose subsystem is not there yet reach it through a hook; without one
// they log "Quorlin: hotkey … has no handler yet" and do nothing. GUI thread only.
class HotkeyCommands : public QObject, public HotkeyHandler {
    Q_OBJECT
public:
    // The accent and duration of every toast of the live tools.
    static QColor toastAccent();
    static constexpr double toastDuration = 2.0;

    struct Hooks {
        std::function<void()> toggleLectureHeroMode;
        std::function<void()> toggleLecturePresentation;
        std::function<void()> toggleDrawingToolbarChrome;
        std::function<void()> toggleLectureToolsMinimized;
        std::function<void()> gotoPrevPage;
        std::function<void()> gotoNextPage;
        // The presentation's pointer effect on or off; false when not presenting (the mode then toggles).
        std::function<bool(PresentationPointerEffect)> togglePresentationPointerEffect;
        // Whether the drawing keys may act for the pointer's display.
        std::function<bool()> drawingShortcutsAllowedForCurrentMouse;
        // Shows a toast with the live tools' accent for 2 s.
        std::function<void(const QString&)> showToast;
    };

    // The still captures and the screen recording run through `captures` and `recording`.
    HotkeyCommands(AppSettings& settings, ModeController& modes, EscapeHandler& escape, DrawingToolDisplay& tools,
        CaptureCommands& captures, RecordingCommands& recording, QObject* parent = nullptr);

    Hooks hooks;

    // Whether the command does something in this build: false for the commands whose subsystem
    // is not there (no hook), which only log. Their keys stay with the other applications.
    bool canRun(const HotkeyCommand& command) const;
    bool canRunRegistered(const HotkeyActionID& id) const;

    void handleHotkey(const HotkeyCommand& command) override;
    void handleRegisteredHotkey(const HotkeyActionID& id) override;
    void clearCurrentDrawingPageFromShortcut();
    void addSessionBookmarkFromShortcut();

private:
    // Runs the hook, or logs that the command has no handler yet.
    void run(const std::function<void()>& hook, const QString& identifier);
    void toast(const QString& text);
    void pauseRecording();

    AppSettings& settings_;
    ModeController& modes_;
    EscapeHandler& escape_;
    DrawingToolDisplay& tools_;
    CaptureCommands& captures_;
    RecordingCommands& recording_;
};
