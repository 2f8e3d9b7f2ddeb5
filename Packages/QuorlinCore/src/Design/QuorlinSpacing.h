#pragma once

// Spacings, in device-independent pixels.
struct QuorlinSpacing {
    static constexpr double cardPadding = 14;
    static constexpr double hero = 18;
    static constexpr double sectionGap = 14;
};
