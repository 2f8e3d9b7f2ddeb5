#pragma once

#include <QuorlinPlatform/Windows/WindowSurface.h>

#include <QAbstractNativeEventFilter>

#include <array>
#include <cstdint>
#include <memory>

class QTimer;
struct xcb_connection_t;

namespace X11Capture {
class ShmSegment;
}

// Two shared-memory pictures put into the window on Qt's own connection, so that they reach the
// server in order with Qt's requests for the window (its moves and its shape). Each put asks the
// server to say when it is done with the picture; the picture is drawn into again only after
// that word came, never after a synchronous wait. Should a word never come (the window went away
// meanwhile), one round trip a quarter of a second later hands both pictures back.
class X11WindowSurface : public WindowSurface, private QAbstractNativeEventFilter {
public:
    explicit X11WindowSurface(QWindow* window);
    ~X11WindowSurface() override;

    bool isAvailable() const override { return available_; }
    QImage* beginFrame(const QSize& size) override;
    void present(const QRect& area, const QPoint& to) override;
    bool isIdle() const override { return !buffers_[0].busy && !buffers_[1].busy; }

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    // After a round trip the server has read every picture put before it.
    void reclaim();
    void bufferCameBack();

    struct Buffer {
        std::unique_ptr<X11Capture::ShmSegment> segment;
        QImage image;
        bool busy = false;
        // The low 16 bits of the sequence number of the put that reads it, as the server's word
        // of completion carries them: an earlier put's word does not free it.
        uint16_t putSequence = 0;
    };

    xcb_connection_t* c_ = nullptr;
    uint32_t window_ = 0;
    uint32_t gc_ = 0;
    uint8_t depth_ = 0;
    uint8_t completionType_ = 0;
    bool available_ = false;
    std::array<Buffer, 2> buffers_;
    int begun_ = -1;
    int lastPresented_ = -1;
    bool starved_ = false;
    std::unique_ptr<QTimer> reclaimTimer_;
};
