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
class PermissionFlows;
class PointerBroadcaster;
class SettingsSurfaces;
class ShellControls;

// The twenty-two subscriptions through which the controller follows what the user changes in the
// settings object: each turns a change into window and mode work. Every assignment is delivered,
// also one that assigns the value already held; a few subscriptions deliver on a later turn of
// the event loop (pointer effect, drawing tool, pass-through, session recording), the others
// inside the assignment. Four also run once when attached, with the current values (mode, the
// live-overlay group, text editing, and the drawing tool on the next turn).
//
// Handlers reach the windows of the families built later through SettingsSurfaces, the webcam
// overlay through the access checks that own it, the status item through ShellControls. GUI
// thread only.
class SettingsBindings : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Runs on a later turn of the event loop (the application's scheduler); unset, a queued
        // call on this object.
        std::function<void(std::function<void()>)> defer;
        // Test seam: told each time a change of the display roles is passed on to the lecture
        // displays; unset, nobody is told.
        std::function<void()> lectureDisplayRolesChanged;
    };

    SettingsBindings(AppSettings& settings, ModeController& modes, PointerBroadcaster& pointer,
        PerDisplayWindowSet& windows, HotkeyManager& hotkeys, PermissionFlows& permissions, SettingsSurfaces& surfaces,
        ShellControls& shell, QObject* parent = nullptr);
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
    PermissionFlows& permissions_;
    SettingsSurfaces& surfaces_;
    ShellControls& shell_;
    QList<QMetaObject::Connection> connections_;
    int subscriptions_ = 0;
};
