#include "Windows/X11WindowSurface.h"
#include "Windows/X11PixelFormat.h"

#include "Platform/QtXcbConnection.h"
#include "Capture/X11PixelReader.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int reclaimAfterMilliseconds = 250;

// A copied part fits in one request of the core protocol (at most 2^16 - 1 words, the put's own
// fields among them), with no need of the big requests extension.
constexpr qsizetype copiedPartCeiling = 256 * 1024 - 64;

} // namespace

X11WindowSurface::X11WindowSurface(QWindow* window)
    : c_(qtXcbConnection())
{
    if (!c_ || !window || xcb_connection_has_error(c_))
        return;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c_, &xcb_shm_id);
    if (!shm || !shm->present)
        return;
    window_ = static_cast<uint32_t>(window->winId());
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr));
    if (!geometry || !keepsThirtyTwoBitPixels(c_, geometry->depth))
        return;
    depth_ = geometry->depth;
    completionType_ = uint8_t(shm->first_event + XCB_SHM_COMPLETION);
    gc_ = xcb_generate_id(c_);
    const uint32_t noExposures[] = { 0 };
    xcb_create_gc(c_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
    for (Buffer& buffer : buffers_)
        buffer.segment = std::make_unique<X11Capture::ShmSegment>(c_);
    reclaimTimer_ = std::make_unique<QTimer>();
    reclaimTimer_->setSingleShot(true);
    reclaimTimer_->setInterval(reclaimAfterMilliseconds);
    QObject::connect(reclaimTimer_.get(), &QTimer::timeout, [this] { reclaim(); });
    QCoreApplication::instance()->installNativeEventFilter(this);
    available_ = true;
}

X11WindowSurface::~X11WindowSurface()
{
    if (!available_)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // The segments detach after the puts before them (one connection): the server reads no
    // picture that is gone.
    for (Buffer& buffer : buffers_)
        buffer.segment.reset();
    xcb_free_gc(c_, gc_);
    xcb_flush(c_);
}

QImage* X11WindowSurface::beginFrame(const QSize& size)
{
    begun_ = -1;
    if (!available_ || size.isEmpty())
        return nullptr;
    // The picture presented last first, when the server is done with it (its part went out as a
    // copy): it holds the latest frame, so the least is drawn anew. Else the other one.
    const int first
        = lastPresented_ >= 0 && !buffers_[size_t(lastPresented_)].busy ? lastPresented_ : lastPresented_ + 1;
    for (int turn = 0; turn < 2; ++turn) {
        const int index = (first + turn) % 2;
        Buffer& buffer = buffers_[size_t(index)];
        if (buffer.busy)
            continue;
        if (buffer.image.size() != size) {
            buffer.image = QImage();
            if (!buffer.segment->reserve(size_t(size.width()) * size_t(size.height()) * 4)) {
                // No segment to be had: Qt paints from now on.
                available_ = false;
                return nullptr;
            }
            buffer.image = QImage(buffer.segment->data(), size.width(), size.height(), size.width() * 4,
                QImage::Format_ARGB32_Premultiplied);
        }
        begun_ = index;
        return &buffer.image;
    }
    starved_ = true;
    if (!reclaimTimer_->isActive())
        reclaimTimer_->start();
    return nullptr;
}

void X11WindowSurface::present(const QRect& area, const QPoint& to)
{
    if (begun_ < 0)
        return;
    const QRect part = area & buffers_[size_t(begun_)].image.rect();
    putParts(Parts { { part, to } });
}

void X11WindowSurface::present(const QRegion& area)
{
    if (begun_ < 0)
        return;
    const QRegion parts = area & buffers_[size_t(begun_)].image.rect();
    Parts puts;
    for (const QRect& part : parts)
        puts.append({ part, part.topLeft() });
    putParts(puts);
}

void X11WindowSurface::putParts(const Parts& parts)
{
    const int index = std::exchange(begun_, -1);
    Buffer& buffer = buffers_[size_t(index)];
    Parts shown;
    for (const auto& [part, to] : parts) {
        if (!part.isEmpty())
            shown.append({ part, to });
    }
    if (shown.isEmpty())
        return;
    lastPresented_ = index;
    qsizetype bytes = 0;
    for (const auto& [part, to] : shown)
        bytes += qsizetype(part.width()) * part.height() * 4;
    if (bytes <= copiedPartLimit_) {
        for (const auto& [part, to] : shown)
            putCopy(buffer.image, part, to);
        xcb_flush(c_);
        return;
    }
    // With the other picture still out, the server's own word: no event may come for a while.
    // An owner that draws while the server reads wants none: the picture stays free.
    const bool askForWord = !drawsWhileRead_ && buffers_[size_t(1 - index)].busy;
    xcb_void_cookie_t put {};
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const auto& [part, to] = shown[i];
        // The word, if any, after the last part: the server has read the picture by then.
        const bool last = i == shown.size() - 1;
        put = xcb_shm_put_image(c_, window_, gc_, uint16_t(buffer.image.width()), uint16_t(buffer.image.height()),
            uint16_t(part.x()), uint16_t(part.y()), uint16_t(part.width()), uint16_t(part.height()), int16_t(to.x()),
            int16_t(to.y()), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, askForWord && last ? 1 : 0, buffer.segment->seg(), 0);
    }
    xcb_flush(c_);
    if (drawsWhileRead_)
        return;
    buffer.busy = true;
    buffer.putSequence = uint16_t(put.sequence);
    // Should no event follow, the round trip hands the picture back once things are quiet.
    if (!askForWord)
        reclaimTimer_->start();
}

void X11WindowSurface::setCopiedPartLimit(qsizetype bytes)
{
    copiedPartLimit_ = std::clamp<qsizetype>(bytes, 0, copiedPartCeiling);
}

void X11WindowSurface::putCopy(const QImage& image, const QRect& part, const QPoint& to)
{
    const size_t rowBytes = size_t(part.width()) * 4;
    copy_.resize(rowBytes * size_t(part.height()));
    for (int row = 0; row < part.height(); ++row) {
        std::memcpy(copy_.data() + size_t(row) * rowBytes, image.constScanLine(part.y() + row) + size_t(part.x()) * 4,
            rowBytes);
    }
    // xcb has written the pixels to the socket, or holds them in its own buffer, by the time it
    // returns: the picture is ours again.
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, uint16_t(part.width()), uint16_t(part.height()),
        int16_t(to.x()), int16_t(to.y()), 0, depth_, uint32_t(copy_.size()), copy_.data());
}

bool X11WindowSurface::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type != "xcb_generic_event_t" || isIdle())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7f;
    // The one event that carries no sequence number.
    if (kind == XCB_KEYMAP_NOTIFY)
        return false;
    // The server sent this after carrying out every request up to its sequence number.
    bool cameBack = false;
    for (Buffer& buffer : buffers_) {
        if (buffer.busy && uint16_t(event->sequence - buffer.putSequence) < 0x8000) {
            buffer.busy = false;
            cameBack = true;
        }
    }
    if (cameBack)
        bufferCameBack();
    // The word of completion of a put into this window is ours alone.
    if (kind != completionType_)
        return false;
    return static_cast<const xcb_shm_completion_event_t*>(message)->drawable == window_;
}

void X11WindowSurface::reclaim()
{
    if (!buffers_[0].busy && !buffers_[1].busy)
        return;
    XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    for (Buffer& buffer : buffers_)
        buffer.busy = false;
    bufferCameBack();
}

void X11WindowSurface::bufferCameBack()
{
    if (isIdle())
        reclaimTimer_->stop();
    if (std::exchange(starved_, false) && onBufferFree)
        onBufferFree();
}
