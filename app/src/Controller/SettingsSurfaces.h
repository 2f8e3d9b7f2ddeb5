#pragma once

#include <QuorlinCore/Lecture/LectureTheme.h>
#include <QuorlinCore/Overlay/OverlayMode.h>

#include <optional>

class QScreen;

// What the settings bindings carry a change to beyond the mode: the windows of the families built
// after them (lecture displays, presentation stage, recording HUD, drawing tool bars). The live
// tools' start-up answers for them, each call going to the family that owns the window.
class SettingsSurfaces {
public:
    virtual ~SettingsSurfaces() = default;

    // The per-display windows are being built again; the display settings wait meanwhile.
    virtual bool isRebuildingWindows() const = 0;

    // The lecture displays: greater than 0 while they write display identifiers themselves; a
    // change of roles; the backdrops (with a theme that is being assigned) and the mirror.
    virtual int lectureDisplaySyncDepth() const = 0;
    virtual void handleLectureDisplayRoleChange() = 0;
    virtual void applyLectureBackdropState(bool show, std::optional<LectureTheme> themeOverride) = 0;
    virtual void refreshBackdropsForPageChange() = 0;
    virtual void applyLiveMirrorState(OverlayMode mode) = 0;
    virtual void applyPresentationPointerEffectState() = 0;

    // The presentation stage: its audience output and its screen control.
    virtual void refreshPresentationOutputState() = 0;
    virtual void updatePresentationWindowMouseMode() = 0;
    virtual void updatePresentationMouseModePolling() = 0;

    // The recording HUD, and the display being recorded (the webcam overlay goes there).
    virtual void showRecordingHUD() = 0;
    virtual void orderOutRecordingHUD() = 0;
    virtual QScreen* activeRecordingScreen() const = 0;

    // The drawing tool bars take their place anew.
    virtual void repositionDrawingTools() = 0;
};
