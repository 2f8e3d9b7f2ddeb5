#pragma once

#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>

class QWindow;

// Where the display server really has one of our windows, in global coordinates (device-
// independent pixels). Qt knows this for its ordinary top-level windows, but not for a window that
// another client has taken into its own (the tray embeds the status icon's window): Qt then
// reports the position inside the tray.
class WindowFrameService {
public:
    virtual ~WindowFrameService() = default;

    // The window's rectangle on the screen, or none when the window is not created or not mapped.
    virtual std::optional<QRect> globalFrame(QWindow* window) = 0;

    // Moves a shown top-level window's top-left corner to a global point in one request, for a
    // window that follows the pointer. Qt hears of no move of that window from then on (it would
    // ask the server two or three questions about each, tens of times a second): its own idea of
    // the window's place stays as it last set it, and its size changes still reach it. Ends when
    // the window goes.
    virtual void moveQuietly(QWindow* window, const QPoint& topLeft) = 0;
    // Like moveQuietly(), and the server does not even tell the application of the move: a window
    // that follows the pointer then wakes nobody of ours per move. From the first such move on, Qt
    // hears of no change of the window's place, size or mapping, until resumeNotices(): call that
    // before Qt sizes, shows or hides the window (the next unheard move silences it again).
    virtual void moveUnheard(QWindow* window, const QPoint& topLeft) = 0;
    virtual void resumeNotices(QWindow* window) = 0;

    // The implementation in use: the X11 one, or the fake when the platform runs on fakes.
    static WindowFrameService& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<WindowFrameService> service);
};
