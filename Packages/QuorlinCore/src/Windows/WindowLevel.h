#pragma once

// Our own table of window levels. The display server has no numeric levels, so every top-level
// window of the application that must float carries one of these numbers; `WindowStacker` keeps
// the windows in this order and puts every window above 0 into the window manager's "above"
// layer. A higher level lies over a lower one; 0 is an ordinary window.
struct WindowLevel {
    WindowLevel() = delete;

    static constexpr int normal = 0;
    // Lecture-theme backdrop behind the drawing and the presentation.
    static constexpr int lectureBackdrop = 2;
    // The screen-drawing window (floating).
    static constexpr int floating = 3;
    static constexpr int drawingToolPalette = 5;
    static constexpr int drawingUtilityBar = 6;
    // The presenter's stage on the control display, its chrome panels, and the right capsule
    // above the other panels.
    static constexpr int presentationStage = 5;
    static constexpr int presentationChrome = 6;
    static constexpr int presentationRightCapsule = 7;
    // The floating tool bars' bubble tooltip.
    static constexpr int tooltip = 7;
    // The capture panel and its hover card (the main-menu level).
    static constexpr int capturePanel = 24;
    static constexpr int hoverCard = 24;
    // Toasts, the ready bubble and the announcement (the status-bar level).
    static constexpr int feedback = 25;
    // The scrolling capture's control panel (the status-bar level).
    static constexpr int scrollCaptureControl = 25;
    // Result windows such as the audio trim window.
    static constexpr int quorlinResultWindow = 27;
    // Every alert, file dialog and dialog anchor shown through the modal router.
    static constexpr int quorlinDialogWindow = 31;
    // The presentation surfaces facing the audience.
    static constexpr int audienceOutput = 998;
    static constexpr int audienceDrawing = 999;
    // Full-display live windows: the pointer overlay and the magnifier, one per display.
    static constexpr int fullDisplayLive = 1000;
    // The border around a recorded region.
    static constexpr int recordingRegionBorder = 1002;
    // The page overview, over everything else on its display.
    static constexpr int pageOverview = 1002;
    // The area selector the user just called up: above the windows of ours they work in (an
    // editor, the replay window), under what asks them something.
    static constexpr int areaSelector = 1900;
    // The slide panel's own bubble tooltip, with the presenter's chrome.
    static constexpr int slidePanelTooltip = 6;
};
