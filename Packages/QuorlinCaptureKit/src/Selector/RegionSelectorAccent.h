#pragma once

#include <QColor>

// The selector's accent colours: selection border, handle outlines, label outlines.
class RegionSelectorAccent {
public:
    RegionSelectorAccent() = delete;

    // For screenshots: red 0.19, green 0.55, blue 1.0.
    static QColor screenshot();
    // For recordings: the system red.
    static QColor recording();
};
