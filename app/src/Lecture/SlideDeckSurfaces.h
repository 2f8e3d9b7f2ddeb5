#pragma once

#include <QuorlinCore/Overlay/OverlayMode.h>

#include <QList>

class DrawingView;

// What a loaded deck changes beyond the settings: the drawing tools and the mode that shows the
// deck, the canvases whose ink belongs to the old deck and the presentation's audience output.
// The lecture start-up answers for them, each call going to the family that owns it.
class SlideDeckSurfaces {
public:
    virtual ~SlideDeckSurfaces() = default;

    // Drawing mode on a deck: the tools go to the display under the pointer, then the mode applies.
    virtual void moveDrawingToolsToMouseScreen() = 0;
    virtual void applyMode(OverlayMode mode) = 0;
    // The drawing canvases of every display.
    virtual QList<DrawingView*> drawingViews() const = 0;
    // After a load that does not start drawing: the presentation's audience output follows the deck.
    virtual void refreshPresentationOutputState() = 0;
};
