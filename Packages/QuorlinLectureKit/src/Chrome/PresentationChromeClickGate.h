#pragma once

#include <QPointF>
#include <QSizeF>

#include <optional>

// Tells a click on a chrome button from a drag of its panel: the mouse-up that ends a drag is
// swallowed so the button under the pointer is not pressed as well.
struct PresentationChromeClickGate {
    std::optional<QPointF> dragStartLocation;
    bool didDragWindow = false;
    double dragThreshold = 4;

    void noteMouseDown(const QPointF& location)
    {
        dragStartLocation = location;
        didDragWindow = false;
    }
    void noteMouseDragged(const QPointF& location);
    // Whether the gesture was a drag; resets the gate.
    bool consumeMouseUpIfDragged();
};

// Where the presentation window keeps its clicks while screen control lets the rest through. All
// geometry in the window's own coordinates (y downward); the screen's frame and work area give
// the heights of the top panel and of a dock at the bottom.
namespace PresentationMouseModeChrome {
// max(56, top panel height + 24).
double topChromePadding(double screenTop, double visibleTop);
// Whether the point lies on chrome: the three groups of the top band always; below it the left
// column, the bottom bar and the thumbnail strip, unless screen control is on.
bool containsChrome(const QPointF& point, const QSizeF& bounds, double topPadding, double bottomInset,
    double bottomToolWidth, bool passThroughEnabled);
} // namespace PresentationMouseModeChrome
