#pragma once

#include <QList>
#include <QRegion>

#include <memory>
#include <optional>

class QWindow;

// The window manager's side of our window levels. X11 knows no numeric levels: a window is either
// in the manager's "above" layer (_NET_WM_STATE_ABOVE) or not, unmanaged (override-redirect)
// windows are stacked by whoever raises them, and the order inside a layer is the order of the
// latest raises. The level table itself lives with the windows; this service only carries out
// what it decides.
class WindowStackingService {
public:
    virtual ~WindowStackingService() = default;

    // Puts a top-level window into the manager's "above" layer, or takes it out. Works before and
    // after the window is mapped.
    virtual void setKeepAbove(QWindow* window, bool above) = 0;
    // Shows a top-level window on every workspace (sticky), or on its own one only.
    virtual void setOnAllWorkspaces(QWindow* window, bool all) = 0;
    // Keeps a top-level window out of taskbars and pagers (our floating tools), or lets it show
    // there like any program's window. Works before and after the window is mapped.
    virtual void setSkipTaskbar(QWindow* window, bool skip) = 0;
    // Raises the given windows over everything else in that order, so the last one ends topmost.
    // The first `underDesktopPanels` of them stay under the desktop's own panels (the docks that
    // hold the tray and the clock), as a tool surface stays under the menu bar elsewhere: the
    // tray icon remains within reach over a full-display canvas. True when the window manager was
    // asked to move windows: it does so on its own time, so the caller should restack once more
    // after a moment.
    virtual bool restack(const QList<QWindow*>& bottomToTop, int underDesktopPanels) = 0;
    // Makes the window the active one, also when another application is active.
    virtual void activate(QWindow* window) = 0;
    // Asks the window manager to make another program's top-level window (X window id) active.
    virtual void activateForeign(quint32 windowId) = 0;
    // Lets the pointer through the window everywhere outside `region` (window coordinates), to
    // whatever lies below; none takes pointer events on the whole window again. What the window
    // shows is left alone, so see-through corners keep their soft edges under a compositor.
    virtual void setInputRegion(QWindow* window, const std::optional<QRegion>& region) = 0;
    // Qt asks the server for the pointer events of every input device on its windows: each move
    // over a window then comes twice, from the desktop's pointer and from the device that moved it
    // (which Qt drops unless the window manager is moving a window for it). Asks for the desktop
    // pointer's events alone on this window, the same kinds Qt asked for, so that a window that
    // takes many moves (a canvas being drawn on) gets one event per move. Asked for again after the
    // native window is created anew; nothing for a window without one.
    virtual void takeOneEventPerPointerMove(QWindow* window) = 0;

    // What the display server currently holds (diagnostics and tests).
    virtual bool isKeptAbove(QWindow* window) = 0;
    virtual bool isOverrideRedirect(QWindow* window) = 0;
    virtual bool isSkippingTaskbar(QWindow* window) = 0;
    // Whether the window asks for pointer events of the desktop's pointer alone (see
    // takeOneEventPerPointerMove): no device's own events are selected on it.
    virtual bool takesOneEventPerPointerMove(QWindow* window) = 0;
    // The given windows as the server stacks them now, bottom first; unmapped ones are left out.
    virtual QList<QWindow*> stackingOrder(const QList<QWindow*>& windows) = 0;

    // The implementation in use: the X11 one, or the fake when the platform runs on fakes.
    static WindowStackingService& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<WindowStackingService> service);
};
