#pragma once

#include <QImage>
#include <QWindow>

#include <memory>

// Pictures put straight into a small window that another program shows inside its own (the tray
// icon's window, which the tray embeds), past Qt's backing store. The backing store waits for the
// display server before each repaint of a window (a round trip, and a wake of ours and of the
// server), which for an icon that changes now and then is most of what a new picture costs.
//
// A picture goes out as a copy in the request (an icon is small) and nothing is waited for. It
// shows as Qt shows the window's own painting: in a window of 32 bits its pixels with their alpha
// go in as they are (the host blends them); in a window of another depth the server shows the
// window's background again (the host's pixels, for a window whose background is its parent's)
// and blends the picture over it. GUI thread only.
class IconWindowPainter {
public:
    // The largest picture put, in bytes: an icon fits in one request of the core protocol.
    static constexpr qsizetype maximumPictureBytes = 256 * 1024 - 64;

    virtual ~IconWindowPainter() = default;

    // Whether pictures can go in this way; false: paint through Qt.
    virtual bool isAvailable() const = 0;
    // Puts `picture` (32-bit, premultiplied or not; device pixels) into the window with its
    // top-left corner at the window's. False, and nothing sent, when the painter is not available
    // or the picture is empty or larger than maximumPictureBytes.
    virtual bool put(const QImage& picture) = 0;

    // The painter of the native window `window` (one of ours, on Qt's connection): the X11 one, or
    // the fake when the platform runs on fakes.
    static std::unique_ptr<IconWindowPainter> create(WId window);
};
