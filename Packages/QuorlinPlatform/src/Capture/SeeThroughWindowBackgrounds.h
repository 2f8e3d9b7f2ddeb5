#pragma once

#include <QtGlobal>

// The X background of our see-through lesson-tool windows (the pointer overlays, the halo, the
// loupe, the drawing canvases). When such a window comes on the screen, the server gives it an
// off-screen picture of its own (Composite) and, as long as the window has no background (Qt
// makes them so), fills it with a copy of what the screen showed there: our recording HUD, the
// capture panel, the border. Until the program has painted all of it (a pointer overlay paints
// only where it draws, after its first exposure, later still on a busy machine), a compositing
// manager shows that copy, and a recording that keeps the lesson tools shows our other windows
// through it. With a clear background the server fills the new picture with clear pixels instead.
// Only while a compositing manager runs: without one a clear pixel shows black, and the windows
// are cut to what they draw anyway. Follows the compositing manager as it comes and goes. Does
// nothing on the fake platform, off X, or off the GUI thread.
class SeeThroughWindowBackgrounds {
public:
    SeeThroughWindowBackgrounds() = delete;

    // Starts keeping the window's background clear (32-bit windows only; others are left alone).
    static void follow(quint32 windowId);
    static void forget(quint32 windowId);
};
