#pragma once

#include <QPainterPath>

// What a presentation chrome panel's content paints, for the panel's shape: without a compositing
// manager the panel shows only these shapes (the rest would be black), and with one the pointer
// goes through everywhere else to the stage or the panel below.
class PresentationChromeContent {
public:
    virtual ~PresentationChromeContent() = default;
    // In the content widget's coordinates.
    virtual QPainterPath contentOutline() const = 0;
};
