#pragma once

// Where the ready bubble stands on its screen: in the top-right corner of the visible area, or
// centred on the whole screen.
enum class QuorlinReadyPlacement {
    corner,
    center,
};
