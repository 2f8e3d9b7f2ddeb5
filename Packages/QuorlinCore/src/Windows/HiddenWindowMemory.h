#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// Gives back the pixel memory of windows that are not shown. A top-level window keeps its
// backing store (for a full-display window on X11, an 8 MB shared-memory picture mapped by both
// the application and the X server) for as long as it exists, also while hidden. Once watching,
// every top-level widget that hides has its backing store shrunk to one pixel; the next paint
// after it shows sizes the store to the window again and repaints it whole. A second after the
// last window hid, the pixmap cache (rendered icons and style pieces) is emptied, the font engines
// are let go (their glyph caches and mapped font files) and the allocator returns its free pages
// to the system (what a mode's pictures and caches used).
//
//     HiddenWindowMemory::watch(qApp);   // once, after the QApplication exists
//
// GUI thread only.
class HiddenWindowMemory : public QObject {
    Q_OBJECT
public:
    // Installs the watcher on the application (once; later calls do nothing).
    static void watch(QObject* application);
    // Removes the watcher again.
    static void unwatch(QObject* application);
    // Shrinks the backing store of a hidden top-level widget; does nothing for a shown one, nor
    // for one without a native window (closed, being destroyed) or whose display went away:
    // releasing never creates a native window.
    static void release(QWidget* window);
    // Whether release() would touch the window.
    static bool canRelease(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HiddenWindowMemory(QObject* parent);

    QTimer trimTimer_;
};
