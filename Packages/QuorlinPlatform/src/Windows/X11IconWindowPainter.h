#pragma once

#include <QuorlinPlatform/Windows/IconWindowPainter.h>

#include <QSize>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

// On Qt's own connection, so that the pictures reach the server in order with Qt's requests for
// the window. A window of 32 bits takes the picture's pixels; any other takes them through a
// picture of 32 bits of ours that the server blends over the window's cleared background (what
// Qt's backing store does for a tray icon without a visual of its own).
class X11IconWindowPainter : public IconWindowPainter {
public:
    explicit X11IconWindowPainter(WId window);
    ~X11IconWindowPainter() override;

    bool isAvailable() const override { return available_; }
    bool put(const QImage& picture) override;

private:
    // The pixmap of 32 bits the pictures go into before they are blended, at `size`.
    void ensureBlendSource(const QSize& size);
    void freeBlendSource();

    xcb_connection_t* c_ = nullptr;
    uint32_t window_ = 0;
    bool available_ = false;
    // The window is not of 32 bits: pictures are blended over its background.
    bool blended_ = false;
    // The graphics context of the drawable the pixels go into (the window or the pixmap).
    uint32_t gc_ = 0;
    uint32_t argbFormat_ = 0;
    uint32_t windowPicture_ = 0;
    uint32_t sourcePixmap_ = 0;
    uint32_t sourcePicture_ = 0;
    QSize sourceSize_;
    // The rows of a picture whose lines are not packed, one after the other.
    std::vector<uint8_t> rows_;
};
