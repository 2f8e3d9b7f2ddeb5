#pragma once

#include <QuorlinCore/Lecture/LectureTheme.h>
#include <QuorlinCore/Overlay/OverlayMode.h>
#include <QuorlinRecordingKit/Webcam/WebcamPIPWindow.h>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AppSettings;
class HotkeyManager;
class ModeController;
class PerDisplayWindowSet;
class PointerBroadcaster;

// The twenty-two subscriptions through which the controller follows what the user changes in the
// settings object: each turns a change into window and mode work. Every assignment is delivered,
// also one that assigns the value already held; a few subscriptions deliver on a later turn of
// the event loop (pointer effect, drawing tool, pass-through, session recording), the others
// inside the assignment. Four also run once when attached, with the current values (mode, the
// live-overlay group, text editing, and the drawing tool on the next turn).
//
// Handlers that need a subsystem which is not there yet reach it through Hooks; an empty hook is
// skipped. GUI thread only.
class SettingsBindings : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The status handle in the new language.
        std::function<void()> setupMenuBar;
        std::function<void()> applyPresentationPointerEffectState;
        std::function<void(bool enabled)> applyWebcamState;
        std::function<void(bool show, std::optional<LectureTheme> themeOverride)> applyLectureBackdropState;
        std::function<void()> repositionDrawingTools;
        std::function<bool()> isRebuildingWindows;
        std::function<int()> lectureDisplaySyncDepth;
        std::function<void()> showRecordingHUD;
        std::function<void()> orderOutRecordingHUD;
        std::function<void()> handleLectureDisplayRoleChange;
        std::function<void()> scheduleStatusItemReconciliation;
        std::function<void()> refreshBackdropsForPageChange;
        std::function<void()> refreshPresentationOutputState;
        // The presentation stage follows the pointer's pass-through state.
        std::function<void()> updatePresentationWindowMouseMode;
        std::function<void()> updatePresentationMouseModePolling;
        std::function<void(OverlayMode)> applyLiveMirrorState;
        // The webcam picture-in-picture window, while it exists.
        std::function<void()> moveWebcamToRecordingScreen;
        std::function<void(const std::optional<QString>& deviceUID)> restartWebcamPreview;
        std::function<void(WebcamPIPWindow::Shape)> refreshWebcamAppearance;
        std::function<void(WebcamPIPWindow::Corner)> moveWebcamToCorner;
        // Runs on a later turn of the event loop (a queued call when empty).
        std::function<void(std::function<void()>)> defer;
    };

    SettingsBindings(AppSettings& settings, ModeController& modes, PointerBroadcaster& pointer,
        PerDisplayWindowSet& windows, HotkeyManager& hotkeys, QObject* parent = nullptr);
    ~SettingsBindings() override;

    Hooks hooks;

    // Attaches the subscriptions in their fixed order; run once.
    void setupBindings();
    // How many subscriptions are attached (22 after setupBindings).
    int subscriptionCount() const { return subscriptions_; }

private:
    // Runs on a later turn of the event loop, while this object lives.
    void hop(std::function<void()> fn);
    void liveOverlayChanged();
    void drawToolChanged();
    void lectureThemeChanged(LectureTheme theme);
    void passThroughChanged(bool enabled);
    void recordingDisplayChanged();
    void boardPageChanged(int index);
    bool displaySettingsFrozen() const;

    AppSettings& settings_;
    ModeController& modes_;
    PointerBroadcaster& pointer_;
    PerDisplayWindowSet& windows_;
    HotkeyManager& hotkeys_;
    QList<QMetaObject::Connection> connections_;
    int subscriptions_ = 0;
};
