#pragma once

#include <QRect>

#include <memory>

// Tells whether anything was drawn into a part of the X screen, through the Damage extension on
// a connection of its own. The server says only once that something was drawn, however much is
// drawn after, until the next takeDamage(): a screen that keeps changing (our own loupe moving
// with the pointer) costs no report per drawing. Use from one thread at a time.
class X11DamageTracker {
public:
    enum class OwnWindows {
        // Every drawing into the root window and the windows on it, ours included.
        counted,
        // Only what changes pictures that leave our own windows out (X11FrameComposer with
        // Composite): drawing into other programs' top-level windows, those windows coming, going,
        // moving, restacking or changing shape, and a new wallpaper pixmap. Our windows' drawing
        // and moves, and what the screen shows of them, count for nothing: a loupe moving over the
        // part of the screen it magnifies does not make the stream take that part again.
        leftOut,
        // As `leftOut`, for pictures that leave out only the windows that show the pointer (see
        // DisplayFrameSource::registerPointerWindow): our other windows count as any other
        // program's, each drawing into them where it lies (a stage covers a whole display).
        onlyPointerWindowsLeftOut,
    };
    // Connects to $DISPLAY; null when that fails or the server has no Damage (or XFixes)
    // extension.
    static std::unique_ptr<X11DamageTracker> open(OwnWindows ownWindows = OwnWindows::counted);
    ~X11DamageTracker();
    X11DamageTracker(const X11DamageTracker&) = delete;
    X11DamageTracker& operator=(const X11DamageTracker&) = delete;

    // Whether anything was drawn into `area` (root coordinates) since the last call, or the
    // connection broke (then every call says so); drawing elsewhere is forgotten. Never waits
    // while nothing was drawn; after a drawing, one round trip asks the server where it lay.
    bool takeDamage(const QRect& area);

private:
    struct Impl;
    explicit X11DamageTracker(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
