#pragma once

#include <QuorlinCore/DrawingChrome/DrawingToolbarChromePresentation.h>

#include <QObject>

// The drawing tool bar's presentation, shared by the tool bar window and the application
// controller. Every assignment is announced, also one that keeps the value.
class DrawingToolbarChromeState : public QObject {
    Q_OBJECT
public:
    explicit DrawingToolbarChromeState(DrawingToolbarChromePresentation presentation, QObject* parent = nullptr);

    DrawingToolbarChromePresentation presentation() const { return presentation_; }
    void setPresentation(DrawingToolbarChromePresentation presentation);
    // Flips between expanded and compact.
    void toggle();

signals:
    void presentationWillChange(DrawingToolbarChromePresentation newValue);
    void presentationChanged(DrawingToolbarChromePresentation presentation);

private:
    DrawingToolbarChromePresentation presentation_;
};
