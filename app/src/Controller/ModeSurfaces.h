#pragma once

#include <QuorlinCore/Overlay/OverlayMode.h>

class QScreen;

// What a mode shows beyond the per-display windows: the surfaces of the families built after the
// mode controller (drawing tool bars, lecture displays, presentation stage, recording HUD, the
// mode keys). The live tools' start-up answers for them, each call going to the family that owns
// the surface.
class ModeSurfaces {
public:
    virtual ~ModeSurfaces() = default;

    // The drawing tools: the display they sit on (none only without screens), and following the
    // pointer to its display.
    virtual QScreen* selectedDrawingToolScreen() const = 0;
    virtual void moveDrawingToolsToMouseScreen() = 0;
    // The drawing tool palette and the drawing control bar (shown on the tool display).
    virtual void showDrawingToolbar(bool show) = 0;
    virtual void showDrawingUtilityBar(bool show) = 0;

    // The lecture displays: the roles, the backdrops, the mirror and the pointer effects.
    virtual QScreen* controlScreen() const = 0;
    virtual QScreen* presenterScreen() const = 0;
    virtual void applyLectureBackdropState(bool show) = 0;
    virtual void setBackdropsPresentationOutput(bool output) = 0;
    virtual void applyLiveMirrorState(OverlayMode mode) = 0;
    virtual void applyPresentationPointerEffectState() = 0;

    // The presentation stage and its chrome are built and shown, or taken down; its page
    // overview; its screen-control poll.
    virtual void applyPresentationModeState(bool show, OverlayMode nextMode) = 0;
    virtual void orderOutThumbnailOverlay() = 0;
    virtual void updatePresentationMouseModePolling() = 0;

    // The recording HUD comes back where the drawing control bar does not carry the controls.
    virtual void showRecordingHUD() = 0;

    // The system hot keys of the drawing and presentation modes.
    virtual void setModeContextHotkeysInstalled(bool installed) = 0;
};
