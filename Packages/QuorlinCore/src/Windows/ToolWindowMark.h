#pragma once

#include <QObject>

class QWidget;

// Tells pictures of the screen what a window of ours is, by its kind. The one rule of which kinds
// are lesson tools and which show the pointer lives here:
// - a recording that shows the lesson tools ("Include lesson annotations") keeps every window of
//   a lesson-tool kind in its video while the window shows, one shown or made after the recording
//   began too, and no other window of ours (the webcam picture has its own rule);
// - pictures that show what the user sees beneath the pointer (the magnifier's) leave out the
//   windows that show the pointer or what it does, and only them.
// The window's native window is registered while it exists, and the one that replaces it after a
// change of its native window too. The mark is a child of the window and goes with it.
//
//     ToolWindowMark::mark(this, ToolWindowMark::Kind::halo);   // in the window's constructor
class ToolWindowMark : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        pointerOverlay, // a display's spotlight, laser, click rings and key captions
        halo, // the pointer's halo in its own small window
        magnifier, // a display's loupe
        drawingCanvas, // a display's drawing window, its ink and shapes
        lectureBackdrop, // a display's blackboard, whiteboard or slide behind the drawing
    };

    static bool isLessonTool(Kind kind);
    static bool showsPointer(Kind kind);

    static void mark(QWidget* window, Kind kind);
    ~ToolWindowMark() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToolWindowMark(QWidget* window, Kind kind);
    void follow();
    void registerId(quint32 id) const;
    void unregisterId(quint32 id) const;

    QWidget* window_;
    Kind kind_;
    quint32 registered_ = 0;
};
