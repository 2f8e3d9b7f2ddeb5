#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <functional>
#include <memory>

class QWindow;

// Pictures put straight into one of our windows, past Qt's backing store: for a window that shows
// a new picture at every frame (one that follows the pointer), where the backing store's copy, its
// region bookkeeping and its wait for the server after each flush cost more than the picture.
//
// Two pictures take turns: the owner draws the next frame into the one the display server is done
// with while the server may still read the other, and nobody waits for the server. Where the
// server offers no shared memory the surface is not available and the window paints through Qt.
// Everything runs on the GUI thread.
class WindowSurface {
public:
    virtual ~WindowSurface() = default;

    // Whether pictures can go out this way; false: paint through Qt.
    virtual bool isAvailable() const = 0;
    // A picture of `size` device pixels (32-bit premultiplied) that the server no longer reads, to
    // draw the next frame into; its pixels are those of an earlier frame, or undefined after a new
    // size. Null while both pictures are still on their way to the server (onBufferFree() tells
    // when one comes back) or when the surface is not available. Stays valid until present() or
    // the next beginFrame().
    virtual QImage* beginFrame(const QSize& size) = 0;
    // beginFrame() for a window of `logicalSize` at the device pixel ratio `ratio`: the picture,
    // when there is one, carries the ratio, so painting on it takes logical coordinates.
    QImage* beginFrame(const QSizeF& logicalSize, qreal ratio);
    // Puts the part `area` of the picture begun last into the window with its top-left corner at
    // `to` (the window's device pixels), and hands the picture to the server. Nothing without a
    // begun picture.
    virtual void present(const QRect& area, const QPoint& to) = 0;
    // Puts the parts `area` of the picture begun last into the window at the same place (the
    // window's device pixels), one after the other in the same flush, and hands the picture to the
    // server: for a picture that changed in scattered parts, whose rectangle around them would
    // make the server show many pixels anew that did not change. Nothing without a begun picture.
    virtual void present(const QRegion& area) = 0;
    // Whether the server holds none of the pictures: everything presented has reached the window.
    virtual bool isIdle() const = 0;
    // Parts of at most `bytes` go out as copies of their pixels, not as pictures the server reads
    // later: the picture is free again at once, and the next frame is drawn into it again with no
    // word from the server to wait for (and no wake-up for that word). For a window that puts a
    // small part of a large picture at each frame (the stroke's new end); a picture put whole each
    // frame gains nothing from the copy. 0 (the default): every part is read from the picture. A
    // surface without such copies may ignore it.
    virtual void setCopiedPartLimit(qsizetype bytes) { Q_UNUSED(bytes) }
    // On: the picture presented last is handed out again at once for the next frame, while the
    // server may still be reading it for the put before: no word from the server is asked for or
    // waited on, and no thread of ours wakes for one. Only for an owner that paints every part it
    // puts whole with its latest state, and puts each frame as soon as it is painted: a put the
    // server carries out late then shows some pixels of the next frame a moment early, never older
    // ones, and the next put follows at once. Off by default. A surface without such reuse may
    // ignore it.
    virtual void setDrawsWhileServerReads(bool on) { Q_UNUSED(on) }

    // Called when a picture comes back after beginFrame() found none free.
    std::function<void()> onBufferFree;

    // The surface of `window` (created natively): shared memory with the X server, or the fake
    // when the platform runs on fakes.
    static std::unique_ptr<WindowSurface> create(QWindow* window);
};
