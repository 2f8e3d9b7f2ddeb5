#pragma once

// Corner radii, in device-independent pixels.
struct QuorlinRadius {
    static constexpr double chip = 8;
    static constexpr double card = 14;
    static constexpr double cardLarge = 18;
    static constexpr double heroButton = 14;
    static constexpr double dockPanel = 12;
    static constexpr double tray = 10;
};
