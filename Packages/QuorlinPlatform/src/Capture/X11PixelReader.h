#pragma once

#include <QuorlinPlatform/Platform/PixelLoops.h>
#include <QuorlinPlatform/Platform/XcbReply.h>

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

// How the frame composer moves pixels from the X server into a picture: the shared-memory
// segment they land in first, and the reader that pipelines requests and copies or blends their
// pixels into place.
namespace X11Capture {

// A shared-memory segment attached to the X server; pictures land here first (or, for a window's
// own pictures, go out from here).
class ShmSegment {
public:
    explicit ShmSegment(xcb_connection_t* c)
        : c_(c)
    {
    }
    ~ShmSegment() { release(); }

    bool reserve(size_t bytes)
    {
        if (bytes <= size_)
            return true;
        release();
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0)
            return false;
        void* address = shmat(id, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return false;
        }
        const xcb_shm_seg_t seg = xcb_generate_id(c_);
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c_, xcb_shm_attach_checked(c_, seg, uint32_t(id), 0)));
        // Marked for removal now: it goes away with the last detach, also if we crash.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            shmdt(address);
            return false;
        }
        seg_ = seg;
        data_ = static_cast<uint8_t*>(address);
        size_ = bytes;
        return true;
    }

    xcb_shm_seg_t seg() const { return seg_; }
    const uint8_t* data() const { return data_; }
    uint8_t* data() { return data_; }
    size_t size() const { return size_; }

private:
    void release()
    {
        if (!data_)
            return;
        xcb_shm_detach(c_, seg_);
        xcb_flush(c_);
        shmdt(data_);
        data_ = nullptr;
        size_ = 0;
        seg_ = 0;
    }

    xcb_connection_t* c_;
    xcb_shm_seg_t seg_ = 0;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Copies 32-bit pixels into the picture, setting the alpha byte the server leaves at 0.
QUORLIN_UNCHECKED_PIXEL_LOOP inline void copyOpaque(const uint8_t* source, int sourceStride, QImage& target, const QPoint& at, const QSize& size)
{
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (int y = 0; y < size.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(source + qsizetype(y) * sourceStride);
        auto* to = reinterpret_cast<quint32*>(bits + (at.y() + y) * stride) + at.x();
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[x] | 0xff000000u;
    }
}

// Takes a translucent layer (premultiplied pixels) back out of the picture where a compositing
// manager blended it over what lies beneath: the picture then shows what lies beneath. Where the
// layer is opaque nothing beneath shows; those pixels stay as they are and are listed in `hidden`
// (as runs along rows, in the picture's coordinates).
QUORLIN_UNCHECKED_PIXEL_LOOP inline void takeLayerOut(
    const uint8_t* layer, int layerStride, QImage& target, const QPoint& at, const QSize& size, QList<QRect>& hidden)
{
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (int y = 0; y < size.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(layer + qsizetype(y) * layerStride);
        auto* to = reinterpret_cast<quint32*>(bits + (at.y() + y) * stride) + at.x();
        int hiddenFrom = -1;
        for (int x = 0; x <= size.width(); ++x) {
            const quint32 paint = x < size.width() ? from[x] : 0;
            const int alpha = int(paint >> 24);
            if (alpha == 255) {
                if (hiddenFrom < 0)
                    hiddenFrom = x;
                continue;
            }
            if (hiddenFrom >= 0) {
                hidden.append(QRect(at.x() + hiddenFrom, at.y() + y, x - hiddenFrom, 1));
                hiddenFrom = -1;
            }
            if (alpha == 0 || x == size.width())
                continue;
            // shown = paint + beneath × (255 − alpha) / 255, for each channel.
            const int rest = 255 - alpha;
            const quint32 shown = to[x];
            quint32 beneath = 0xff000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int value = ((int((shown >> shift) & 0xff) - int((paint >> shift) & 0xff)) * 255 + rest / 2) / rest;
                beneath |= quint32(std::clamp(value, 0, 255)) << shift;
            }
            to[x] = beneath;
        }
    }
}

// Reads rectangles of drawables into the picture. Requests are pipelined and their pixels copied
// in request order when the shared segment is full or at the end, so a translucent window is
// blended over whatever was read beneath it.
class PixelReader {
public:
    // opaque: the pixels replace the picture's; blend: a translucent window's pixels go over what
    // the picture shows; unblend: a translucent window's pixels are taken back out of the picture
    // (takeLayerOut), and where the window is opaque the picture's pixels are listed in
    // takeHiddenArea().
    enum class Mode { opaque, blend, unblend };

    // `segment` null: plain GetImage requests.
    PixelReader(xcb_connection_t* c, ShmSegment* segment, QImage& target, const QPoint& origin)
        : c_(c)
        , segment_(segment)
        , target_(target)
        , origin_(origin)
    {
    }
    ~PixelReader() { finish(); }

    // `source` in the drawable's coordinates; `rootTopLeft` where it lands on the screen.
    void read(xcb_drawable_t drawable, const QRect& source, const QPoint& rootTopLeft, Mode mode)
    {
        if (source.isEmpty())
            return;
        const size_t bytes = size_t(source.width()) * size_t(source.height()) * 4;
        Pending pending { mode, QRect(rootTopLeft - origin_, source.size()), {}, {}, offset_ };
        if (segment_) {
            if (offset_ + bytes > segment_->size())
                finish();
            pending.offset = offset_;
            pending.shmCookie
                = xcb_shm_get_image(c_, drawable, int16_t(source.x()), int16_t(source.y()), uint16_t(source.width()),
                    uint16_t(source.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_->seg(), uint32_t(offset_));
            offset_ += bytes;
        } else {
            pending.cookie = xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(source.x()),
                int16_t(source.y()), uint16_t(source.width()), uint16_t(source.height()), ~0u);
        }
        pending_.push_back(pending);
    }

    void finish()
    {
        for (const Pending& pending : pending_) {
            const QRect& at = pending.target;
            const uint8_t* pixels = nullptr;
            XcbReply<xcb_shm_get_image_reply_t> shmReply;
            XcbReply<xcb_get_image_reply_t> reply;
            if (segment_) {
                shmReply.reset(xcb_shm_get_image_reply(c_, pending.shmCookie, nullptr));
                if (shmReply)
                    pixels = segment_->data() + pending.offset;
            } else {
                reply.reset(xcb_get_image_reply(c_, pending.cookie, nullptr));
                if (reply && xcb_get_image_data_length(reply.get()) >= at.width() * at.height() * 4)
                    pixels = xcb_get_image_data(reply.get());
            }
            if (!pixels) {
                missed_ = true;
                // The window went away between the requests: nothing to show there this time.
                // The caller makes the place up from what lies around it (never black).
                if (pending.mode == Mode::opaque)
                    missedArea_ += at;
                else if (pending.mode == Mode::unblend)
                    unreadLayers_ += at;
                continue;
            }
            if (pending.mode == Mode::opaque) {
                copyOpaque(pixels, at.width() * 4, target_, at.topLeft(), at.size());
            } else if (pending.mode == Mode::unblend) {
                takeLayerOut(pixels, at.width() * 4, target_, at.topLeft(), at.size(), hidden_);
            } else {
                const QImage layer(
                    pixels, at.width(), at.height(), at.width() * 4, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&target_);
                painter.drawImage(at.topLeft(), layer);
            }
        }
        pending_.clear();
        offset_ = 0;
    }

    // Some request brought no pixels (its drawable went away meanwhile).
    bool missed() const { return missed_; }
    // Where opaque requests brought no pixels, in the picture's coordinates; taken once.
    QRegion takeMissedArea() { return std::exchange(missedArea_, QRegion()); }
    // Where unblend requests met an opaque layer (or brought no pixels), in the picture's
    // coordinates; taken once.
    QRegion takeHiddenArea()
    {
        QRegion area;
        for (const QRect& run : std::as_const(hidden_))
            area += run;
        hidden_.clear();
        return area + std::exchange(unreadLayers_, QRegion());
    }

private:
    struct Pending {
        Mode mode;
        QRect target;
        xcb_shm_get_image_cookie_t shmCookie;
        xcb_get_image_cookie_t cookie;
        size_t offset;
    };

    xcb_connection_t* c_;
    ShmSegment* segment_;
    QImage& target_;
    QPoint origin_;
    std::vector<Pending> pending_;
    size_t offset_ = 0;
    bool missed_ = false;
    QRegion missedArea_;
    QList<QRect> hidden_;
    QRegion unreadLayers_;
};

} // namespace X11Capture
