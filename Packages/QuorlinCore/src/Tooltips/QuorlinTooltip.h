#pragma once

// Hides the bubble tooltip from anywhere (for example when a panel changes size under the pointer,
// so that no bubble is left behind).
class QuorlinTooltip {
public:
    QuorlinTooltip() = delete;

    static void dismiss();
};
