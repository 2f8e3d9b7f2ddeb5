#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class DrawingView;

// Hands the canvas notifications (undo, redo, clear all) that the tool bars and hotkeys post on
// the shared hub to the drawing canvases. Only canvases that take input act, and a command acts once per shared page,
// however many canvases take input on it (in drawing mode every display's canvas does): an undo
// first drops open polygons, and otherwise removes one item, not one per display.
class DrawingCanvasCommands : public QObject {
    Q_OBJECT
public:
    static DrawingCanvasCommands& shared();

    void registerCanvas(DrawingView* canvas);
    void unregisterCanvas(DrawingView* canvas);

    // A display goes away (a projector unplugged): every stroke being drawn is kept on its page as
    // drawn so far, before the windows that hold it are rebuilt; the button's release that would
    // end it may never reach a canvas again.
    void commitStrokesInProgress();

public slots:
    void undo();
    void redo();
    void clearAll();

private:
    DrawingCanvasCommands();

    // The input canvases, in registration order, grouped by the store they edit.
    QList<QList<DrawingView*>> inputGroups() const;

    QList<QPointer<DrawingView>> canvases_;
};
