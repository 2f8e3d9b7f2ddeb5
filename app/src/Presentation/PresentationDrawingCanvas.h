#pragma once

#include <QPointer>
#include <QWidget>

class AppSettings;
class DrawingView;
class QScreen;

// The screen-drawing canvas on the presenter's stage: one DrawingView for the place it is used,
// switched on and taking input exactly while the overlay mode is presentation, and switched off
// when the canvas goes (which drops a polygon or text in progress).
class PresentationDrawingCanvas : public QWidget {
    Q_OBJECT
public:
    PresentationDrawingCanvas(QScreen* screen, AppSettings* settings, QWidget* parent = nullptr);
    ~PresentationDrawingCanvas() override;

    DrawingView* drawingView() const { return view_; }
    // Whether pointer events reach the canvas at all (off while screen control is on, and in the
    // compact show while the select tool is chosen). Turning them off ends a stroke in progress
    // where it is.
    void setTakesPointerEvents(bool takes);
    bool takesPointerEvents() const { return takesPointer_; }
    // Re-applies the rule from the current mode.
    void applyMode();

private:
    QPointer<AppSettings> settings_;
    DrawingView* view_ = nullptr;
    bool takesPointer_ = true;
};
