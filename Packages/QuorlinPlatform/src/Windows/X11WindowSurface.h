#pragma once

#include <QuorlinPlatform/Windows/WindowSurface.h>

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QRect>
#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QTimer;
struct xcb_connection_t;

namespace X11Capture {
class ShmSegment;
}

// Two shared-memory pictures put into the window on Qt's own connection, so that they reach the
// server in order with Qt's requests for the window (its moves and its shape). The server reads a
// picture while it carries out the put: any event it sends after that (a pointer move, say) says
// it is done. A put made while the other picture is still out asks the server for a word of its
// own as well, so that a window that gets no events does not starve its owner; the pictures are
// drawn into again only after such news came, never after a synchronous wait. Should no news
// come (no event followed the last put, or the window went away), one round trip a quarter of a
// second later hands both pictures back. A part small enough (setCopiedPartLimit) goes out as a
// copy in the request instead: the picture is not held, and the next frame is drawn into it again.
// An owner that may draw while the server reads (setDrawsWhileServerReads) gets the picture put
// last back at once, every put read from it with no word asked for.
class X11WindowSurface : public WindowSurface, private QAbstractNativeEventFilter {
public:
    explicit X11WindowSurface(QWindow* window);
    ~X11WindowSurface() override;

    bool isAvailable() const override { return available_; }
    QImage* beginFrame(const QSize& size) override;
    void present(const QRect& area, const QPoint& to) override;
    void present(const QRegion& area) override;
    bool isIdle() const override { return !buffers_[0].busy && !buffers_[1].busy; }
    void setCopiedPartLimit(qsizetype bytes) override;
    void setDrawsWhileServerReads(bool on) override { drawsWhileRead_ = on; }

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    // Puts `part` of the picture as a copy of its pixels; the caller flushes.
    void putCopy(const QImage& image, const QRect& part, const QPoint& to);
    // Parts of a picture, each with its place in the window: on the stack for a few (a present
    // at every frame of a moving loupe allocates nothing).
    using Parts = QVarLengthArray<std::pair<QRect, QPoint>, 4>;
    // Puts parts of the picture begun last in one flush.
    void putParts(const Parts& parts);
    // After a round trip the server has read every picture put before it.
    void reclaim();
    void bufferCameBack();

    struct Buffer {
        std::unique_ptr<X11Capture::ShmSegment> segment;
        QImage image;
        bool busy = false;
        // The low 16 bits of the sequence number of the put that reads it, as the server's events
        // carry them: an event sent before the put was carried out does not free it.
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
    qsizetype copiedPartLimit_ = 0;
    bool drawsWhileRead_ = false;
    // The rows of a copied part, one after the other.
    std::vector<uint8_t> copy_;
    std::unique_ptr<QTimer> reclaimTimer_;
};
