#pragma once

#include <QObject>

// The application-wide notifications through which any part of the application (the controller's
// hotkeys, the drawing tool palette, the presenter tool capsule) tells every drawing canvas to
// clear, undo or redo. They carry nothing. Every canvas connects to the three signals of the shared
// hub; senders call the post functions (or emit the signals). Delivery is synchronous on the
// posting thread for receivers of that thread; post from the GUI thread.
class DrawingCanvasNotifications : public QObject {
    Q_OBJECT
public:
    static DrawingCanvasNotifications& shared();

    void postClearAll() { emit drawingCanvasClearAll(); }
    void postUndo() { emit drawingCanvasUndo(); }
    void postRedo() { emit drawingCanvasRedo(); }
    // A floating window (the presenter's slide navigator) tells the drawing palette to keep clear
    // of its frame; anything that is not a window is ignored.
    void postSlideNavFrameChanged(QObject* window) { emit slideNavFrameChanged(window); }

signals:
    void drawingCanvasClearAll();
    void drawingCanvasUndo();
    void drawingCanvasRedo();
    void slideNavFrameChanged(QObject* window);

private:
    DrawingCanvasNotifications() = default;
};
