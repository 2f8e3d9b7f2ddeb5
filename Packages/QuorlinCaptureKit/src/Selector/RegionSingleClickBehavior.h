#pragma once

// What a click without a drag selects in the area selector.
enum class RegionSingleClickBehavior {
    windowOrCancel, // the window under the pointer, else nothing (cancelled)
    windowOrScreen, // the window under the pointer, else the whole display
    screen, // the whole display, whatever lies under the pointer
};
