#pragma once

#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

#include <QImage>
#include <QList>
#include <QRect>

#include <functional>
#include <memory>

// Builds pictures of the X screen on a connection of its own.
//
// With the Composite extension it redirects the root window's children in automatic mode (the
// screen keeps looking the same; every top-level window gets an off-screen pixmap). A picture is
// the root window as shown wherever none of this application's own windows lies (see
// OwnWindowRegistry; also any window whose _NET_WM_PID is this process), so a wallpaper that a
// compositing window manager paints stays in it. Only the region our windows cover, by their
// bounding shape, is painted again from the other windows' pixmaps in stacking order, over the
// root pixmap (_XROOTPMAP_ID) where one is set, else over the desktop background as last seen
// bare; where the desktop was never seen, or a window's pixels could not be read, the place is
// made up from the pixels around it (DesktopReconstruction): a picture never shows a black patch
// for our windows. Without Composite it reads the root window as shown, own windows included,
// and says so once in the log.
//
// Pixels travel through MIT-SHM where the server offers it. Use from one thread at a time.
class X11FrameComposer {
public:
    // Connects to $DISPLAY. Null, with the reason in `error`, when that fails or the screen's
    // pixels are not 32-bit little-endian TrueColor.
    static std::unique_ptr<X11FrameComposer> open(DisplayFrameSource::Error* error);
    ~X11FrameComposer();
    X11FrameComposer(const X11FrameComposer&) = delete;
    X11FrameComposer& operator=(const X11FrameComposer&) = delete;

    // The whole X screen, from (0, 0).
    QRect screenRect() const;
    bool canLeaveOutOwnWindows() const;
    // The connection broke; every later picture fails.
    bool connectionLost() const;

    // The picture of `rect` clipped to the screen, Format_RGB32 at the clipped rectangle's size.
    // A null image on failure, with the reason in `error`. `paintOver`, when given, draws into the
    // finished picture (the pointer) before it is handed out. Pictures are recycled once their
    // receivers let go of them, so a stream of them costs no allocation per picture.
    QImage compose(const QRect& rect, const DisplayFrameSource::Filter& filter, DisplayFrameSource::Error* error,
        const std::function<void(QImage&)>& paintOver = {});
    // Lets go of the recycled pictures: after a single picture nothing follows soon enough for a
    // whole-screen buffer to be worth keeping.
    void releaseSparePictures();
    // For a stream: the list of top-level windows is kept between pictures. A window moved,
    // resized or restacked is followed in the kept list from the server's report (our loupe and
    // halo move at every frame); the list is read again only after a window was mapped, unmapped,
    // created, destroyed or reparented, or a report could not be followed. The reports queue up on the connection: a stream calls
    // readPendingEvents() when it skips a picture, so that they never pile up.
    void watchWindowStack();
    void readPendingEvents();
    // How many pictures the receivers of a stream may hold at once (queued for an encoder, being
    // encoded, the last one kept to repeat): that many and the next are recycled. With fewer, a
    // receiver that falls behind gets a freshly allocated picture every frame, whose pages the
    // system has to hand over and clear again. Three by default.
    void setPicturesInFlight(int count);
    // Where no wallpaper pixmap is set, looks at the screen once, so that the desktop background
    // is known wherever one of our windows comes to lie over it later (a full-display loupe is
    // over all of it). Only within `area` when one is given (a later look at the part of the
    // screen a stream shows), else the whole screen; what was learnt elsewhere stays known.
    // Nothing to do with a wallpaper pixmap or without Composite. False when the look taught
    // nothing: a window changed while the screen was read in a way that leaves unknown where it
    // showed (the places of moved, restacked, mapped, unmapped or reshaped windows are left out
    // instead), or the screen could not be read.
    bool learnDesktopBackground(const DisplayFrameSource::Filter& filter, const QRect& area = QRect());
    // Whether the last picture showed, beneath our windows, places of the desktop never seen bare
    // (made up from the pixels around them).
    bool lastPictureMadeUpDesktop() const;

    // One window alone, from the off-screen pixmap Composite keeps for it: the top-level window
    // that holds `windowId` (the window manager's frame with its decorations, or the window
    // itself when no manager wrapped it), whatever lies over it. Format_RGB32, or
    // Format_ARGB32_Premultiplied for a translucent (32-bit) window. A null image without
    // Composite, when the window is gone or not shown, with the reason in `error`. `frame`, when
    // asked, gets where the picture lies on the screen.
    QImage composeWindow(quint32 windowId, DisplayFrameSource::Error* error, QRect* frame = nullptr);
    // The same picture scaled down to at most `maximumWidth` pixels wide (never enlarged). A
    // window's thumbnail is kept and given again while the Damage extension reports no drawing
    // into the window and its size stays; up to 64 windows are kept.
    QImage composeWindowThumbnail(quint32 windowId, int maximumWidth, DisplayFrameSource::Error* error);
    // The thumbnails of several windows, as composeWindowThumbnail makes them. Every question goes
    // to the server for all windows before the answers are awaited, and the pixels of later windows
    // are read while earlier ones are scaled, so a list costs a few round trips instead of several
    // per window. `handler` gets each window's place in the list with its thumbnail, or a null
    // image and the reason, as each is ready (kept ones first). `stopped`, when given, is asked
    // before each window is read and before each is scaled; once it says so, no more come.
    using ThumbnailHandler = std::function<void(int index, const QImage& thumbnail, const QString& problem)>;
    void composeWindowThumbnails(const QList<quint32>& windowIds, int maximumWidth, const ThumbnailHandler& handler,
        const std::function<bool()>& stopped = {});

private:
    struct Impl;
    explicit X11FrameComposer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
