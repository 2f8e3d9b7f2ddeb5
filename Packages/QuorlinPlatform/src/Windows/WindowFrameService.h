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
    // Like moveUnheard(), but the request is not sent on its own: it goes out with the
    // application's next flush to the server (the window's next picture through its WindowSurface).
    // The server then takes the move and the new picture together, and a compositing manager
    // repaints the old and new places once, with the new picture, instead of once for the move
    // (showing the old picture in the new place) and again for the picture.
    virtual void moveUnheardWithNextFlush(QWindow* window, const QPoint& topLeft) = 0;
    virtual void resumeNotices(QWindow* window) = 0;

    // While a batch is open (on the GUI thread), the moves above are not sent on their own: they
    // go out when the outermost batch closes, or earlier with any flush of the application's
    // connection (a window surface's picture). The windows that follow one pointer report then
    // reach the server in one go: it wakes once for them, and a compositing manager repaints their
    // places once.
    virtual void beginMoveBatch() = 0;
    virtual void endMoveBatch() = 0;
    // A batch for the life of the object.
    class MoveBatch {
    public:
        MoveBatch() { WindowFrameService::shared().beginMoveBatch(); }
        ~MoveBatch() { WindowFrameService::shared().endMoveBatch(); }
        MoveBatch(const MoveBatch&) = delete;
        MoveBatch& operator=(const MoveBatch&) = delete;
    };

    // The implementation in use: the X11 one, or the fake when the platform runs on fakes.
    static WindowFrameService& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<WindowFrameService> service);
};
