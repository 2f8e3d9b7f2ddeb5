#pragma once

#include <QList>
#include <QObject>

class DrawingWindow;
class StandaloneDrawingCanvasSettings;

// A drawing session for trying the canvas by hand: drawing windows on every display, active and
// taking input, over settings of their own (QUORLIN_DEBUG_DRAW=1). Keys on a canvas: the tool
// letters (P pen, G highlighter, L line, A arrow, R rectangle, O ellipse, D diamond, Y polygon,
// N stamp, T text, S spotlight box, E eraser, V select), 1 to 6 colours, F fill, Ctrl+Z undo,
// Ctrl+Y redo, Ctrl+Shift+X clear, Ctrl+R shape recognition, Ctrl+F auto-fade; Escape ends it.
class DrawingDebugSession : public QObject {
    Q_OBJECT
public:
    static bool isRequested();

    explicit DrawingDebugSession(QObject* parent = nullptr);
    ~DrawingDebugSession() override;

    const QList<DrawingWindow*>& windows() const { return windows_; }
    StandaloneDrawingCanvasSettings* settings() const { return settings_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StandaloneDrawingCanvasSettings* settings_;
    QList<DrawingWindow*> windows_;
};
