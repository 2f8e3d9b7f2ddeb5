#include "DrawingChrome/DrawingToolbarChromeState.h"

DrawingToolbarChromeState::DrawingToolbarChromeState(DrawingToolbarChromePresentation presentation, QObject* parent)
    : QObject(parent)
    , presentation_(presentation)
{
}

void DrawingToolbarChromeState::setPresentation(DrawingToolbarChromePresentation presentation)
{
    emit presentationWillChange(presentation);
    presentation_ = presentation;
    emit presentationChanged(presentation_);
}

void DrawingToolbarChromeState::toggle()
{
    setPresentation(presentation_ == DrawingToolbarChromePresentation::expanded
            ? DrawingToolbarChromePresentation::compact
            : DrawingToolbarChromePresentation::expanded);
}
