#pragma once

#include <QuorlinCore/Drawing/DrawnItem.h>

#include <optional>

class BlackboardPagesStore;
class DrawingCanvasGeometry;
class DrawingCanvasSettings;
class DrawingFadeLoop;
class DrawingPageModel;
class QWidget;

// What the canvas's collaborators (pointer input, selection, polygon, text editor, fade loop) see
// of the canvas that owns them.
class DrawingCanvasHost {
public:
    virtual ~DrawingCanvasHost() = default;

    virtual DrawingCanvasSettings& settings() const = 0;
    virtual const DrawingCanvasGeometry& canvasGeometry() const = 0;
    virtual DrawingPageModel& page() = 0;
    virtual DrawingFadeLoop& fadeLoop() = 0;
    // The canvas widget (parent of the text field).
    virtual QWidget* widget() = 0;
    // The canvas is switched on and takes input.
    virtual bool acceptsEditingInput() const = 0;
    // The item a drag is drawing right now, if any.
    virtual const std::optional<DrawnItem>& currentItem() const = 0;
    // Publishes the item being drawn to the pages store (input canvas only); no value clears it.
    virtual void publishLiveItem(const std::optional<DrawnItem>& item) = 0;
    virtual void requestRedraw() = 0;
};
