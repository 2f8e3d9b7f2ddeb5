#pragma once

// How the rest of the application reaches the capture panel's hover card: hide it at once, or
// keep every card away for a while (after a click, when the panel hides, when a menu opens).
class CapturePanelTooltipBridge {
public:
    CapturePanelTooltipBridge() = delete;

    // Hides the card now; a pending delay may still show one later.
    static void hide();
    // Hides the card and refuses every card for the next `seconds`.
    static void suppressBriefly(double seconds);
};
