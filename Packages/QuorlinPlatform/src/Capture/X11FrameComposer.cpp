#include "Capture/X11FrameComposer.h"

#include "Capture/DesktopReconstruction.h"
#include "Capture/OwnWindowRegistry.h"

#include <QDebug>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QThreadPool>

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

using Error = DisplayFrameSource::Error;

Error failure(const QString& description)
{
    return { Error::Kind::failed, description };
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Keeps the top-level windows redirected off-screen from the first picture on, for the life of
// the process, on a connection of its own. A window's off-screen pixmap is made when it is first
// redirected, from what the screen shows there at that moment: redirected only while a stream
// runs, a desktop window lying under our HUD or countdown at that moment would keep their
// picture (or nothing) in its pixmap, and the recording would show that box for its whole
// length. Redirected early, every window's pixmap holds its own drawing. The connection is
// never closed; the server lets go of the redirection when the process ends.
xcb_connection_t* redirectionHolder = nullptr; // kept for the life of the process

void holdRedirectionForTheProcess(xcb_window_t root)
{
    static std::once_flag once;
    std::call_once(once, [root] {
        xcb_connection_t* holder = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(holder)) {
            xcb_disconnect(holder);
            return;
        }
        Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(holder,
            xcb_composite_query_version(holder, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION), nullptr));
        Reply<xcb_generic_error_t> error(xcb_request_check(
            holder, xcb_composite_redirect_subwindows_checked(holder, root, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
        if (!version || error) {
            xcb_disconnect(holder);
            return;
        }
        redirectionHolder = holder;
        qInfo().noquote() << "Quorlin Capture: windows kept redirected for pictures of the screen";
    });
}

// Said once per process: pictures cannot leave our windows out on this server.
void logMissingCompositeOnce()
{
    static std::atomic<bool> said { false };
    if (!said.exchange(true))
        qInfo().noquote() << "Quorlin Capture: no Composite extension; captured frames include Quorlin's own windows";
}

// A shared-memory segment attached to the X server; pictures land here first.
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
        Reply<xcb_generic_error_t> error(xcb_request_check(c_, xcb_shm_attach_checked(c_, seg, uint32_t(id), 0)));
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

struct StackedWindow {
    xcb_window_t id = 0;
    QRect rect; // outer rectangle, border included, in root coordinates
    int border = 0;
    uint8_t depth = 0;
    bool overrideRedirect = false;
};

struct Ownership {
    bool ownedByProcess = false;
    xcb_window_t client = 0; // the window inside a window-manager frame, or the window itself
    bool settled = false; // false: look again later (a frame whose client was not found yet)
    quint64 lookAgainAfter = 0; // frame number
    quint64 seen = 0; // frame number
};

// Copies 32-bit pixels into the picture, setting the alpha byte the server leaves at 0.
void copyOpaque(const uint8_t* source, int sourceStride, QImage& target, const QPoint& at, const QSize& size)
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

// Reads rectangles of drawables into the picture. Requests are pipelined and their pixels copied
// in request order when the shared segment is full or at the end, so a translucent window is
// blended over whatever was read beneath it.
class PixelReader {
public:
    enum class Mode { opaque, blend };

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
            Reply<xcb_shm_get_image_reply_t> shmReply;
            Reply<xcb_get_image_reply_t> reply;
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
                continue;
            }
            if (pending.mode == Mode::opaque) {
                copyOpaque(pixels, at.width() * 4, target_, at.topLeft(), at.size());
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
};

} // namespace

struct X11FrameComposer::Impl {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    uint8_t rootDepth = 0;
    QRect screen;
    bool composite = false;
    bool shm = false;
    bool shape = false;
    int screenNumber = 0;
    std::unique_ptr<ShmSegment> segment;
    xcb_atom_t atomPid = XCB_ATOM_NONE;
    xcb_atom_t atomWmState = XCB_ATOM_NONE;
    xcb_atom_t atomRootPixmap = XCB_ATOM_NONE;
    pid_t pid = getpid();
    quint64 frameNumber = 0;
    std::unordered_map<xcb_window_t, Ownership> ownership;
    std::vector<xcb_pixmap_t> spareIds;
    xcb_pixmap_t rootPixmap = 0;
    QSize rootPixmapSize;
    std::vector<QImage> imagePool;
    size_t imagePoolLimit = 3;
    // The desktop background as last seen where no window lay over it, in root coordinates: what
    // shows beneath our windows when no wallpaper pixmap is set.
    QImage desktop;
    QRegion desktopKnown;

    // Window thumbnails kept between asks, by top-level window. Each watches its window through a
    // Damage object reporting at the first drawing after it was last read; a thumbnail whose
    // window was drawn into, resized or asked at another width is made again.
    struct Thumbnail {
        xcb_damage_damage_t damage = 0;
        bool drawnSince = false;
        QSize size;
        int maximumWidth = 0;
        QImage image;
        quint64 lastUsed = 0;
    };
    static constexpr size_t maximumThumbnails = 64;
    bool damage = false;
    uint8_t damageEventBase = 0;
    std::unordered_map<xcb_window_t, Thumbnail> thumbnails;
    quint64 thumbnailClock = 0;
    // The top-level window last found for a client window, so that asking again needs no walk
    // up the window tree; checked on every use.
    std::unordered_map<xcb_window_t, xcb_window_t> topOfClient;
    // The top-level windows as last read, kept while the server reports no change to them (see
    // watchWindowStack).
    bool watchesStack = false;
    bool stackChanged = true;
    std::optional<std::vector<StackedWindow>> stack;

    ~Impl()
    {
        segment.reset();
        if (c)
            xcb_disconnect(c);
    }

    bool lost() const { return !c || xcb_connection_has_error(c) != 0; }

    // Errors of requests whose replies nobody waits for (a window that vanished between two
    // requests) queue up as events; drop them.
    void drainEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY:
            case XCB_DESTROY_NOTIFY:
            case XCB_UNMAP_NOTIFY:
            case XCB_MAP_NOTIFY:
            case XCB_REPARENT_NOTIFY:
            case XCB_CONFIGURE_NOTIFY:
            case XCB_GRAVITY_NOTIFY:
            case XCB_CIRCULATE_NOTIFY:
                stackChanged = true;
                break;
            default:
                break;
            }
            // A watched window was drawn into: its kept thumbnail is out of date.
            if (damage && (event->response_type & 0x7f) == damageEventBase + XCB_DAMAGE_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
                const auto it = thumbnails.find(notify->drawable);
                if (it != thumbnails.end())
                    it->second.drawnSince = true;
            }
            std::free(event);
        }
    }

    // Drops the least recently used thumbnails beyond the limit.
    void trimThumbnails()
    {
        while (thumbnails.size() > maximumThumbnails) {
            auto oldest = thumbnails.begin();
            for (auto it = thumbnails.begin(); it != thumbnails.end(); ++it) {
                if (it->second.lastUsed < oldest->second.lastUsed)
                    oldest = it;
            }
            // The server frees the object itself when its window goes; an error for that is
            // drained like the others.
            xcb_damage_destroy(c, oldest->second.damage);
            thumbnails.erase(oldest);
        }
    }

    // The top-level window that holds a window, and what reading it needs.
    struct TopWindow {
        xcb_window_t window = 0;
        QSize size;
        int border = 0;
        bool translucent = false;
        QPoint position;
    };
    std::optional<TopWindow> topWindowOf(quint32 windowId, QString* failure);
    std::optional<TopWindow> readableTopWindowOf(quint32 windowId, QString* problem);
    // The top-level windows of several windows at once: each question goes to the server for all
    // of them before any answer is awaited, so the whole list costs a few round trips. Failures
    // get their reasons in `failures`.
    std::vector<std::optional<TopWindow>> topWindowsOf(const QList<quint32>& windowIds, std::vector<QString>& failures);
    // A kept thumbnail of `top` still true to its window at this width, else null.
    const QImage* keptThumbnail(const TopWindow& top, int maximumWidth);
    // Watches the window for drawing from now on, before its pixels are read for a thumbnail.
    void watchForThumbnail(const TopWindow& top);
    void keepThumbnail(const TopWindow& top, int maximumWidth, const QImage& image);
    std::optional<TopWindow> describeTop(xcb_window_t top, const xcb_get_window_attributes_reply_t& attributes,
        const xcb_get_geometry_reply_t& geometry, quint32 windowId, QString* failure) const;
    // The pixels of a top-level window from its Composite pixmap; null with the reason on failure.
    QImage readWindow(const TopWindow& top, quint32 windowId, QString* failure);

    xcb_pixmap_t takePixmapId()
    {
        if (spareIds.empty())
            return xcb_generate_id(c);
        const xcb_pixmap_t id = spareIds.back();
        spareIds.pop_back();
        return id;
    }

    // A picture buffer of the given size; one the previous caller has let go of when possible.
    // Taken out of the pool so that writing into it does not copy it.
    QImage takeImage(const QSize& size)
    {
        for (auto it = imagePool.begin(); it != imagePool.end(); ++it) {
            if (it->size() == size && it->isDetached()) {
                QImage image = std::move(*it);
                imagePool.erase(it);
                return image;
            }
        }
        return QImage(size, QImage::Format_RGB32);
    }

    // Kept for reuse once the receiver lets go of it.
    void keepImage(const QImage& image)
    {
        if (imagePool.size() >= imagePoolLimit)
            imagePool.erase(imagePool.begin());
        imagePool.push_back(image);
    }

    // Keeps what is known about a window that is still there.
    void touch(xcb_window_t window)
    {
        const auto it = ownership.find(window);
        if (it != ownership.end())
            it->second.seen = frameNumber;
    }

    std::optional<std::vector<StackedWindow>> stackedWindows();
    // The root's children, bottom to top, that show (`sent`: the tree request already made).
    std::optional<std::vector<StackedWindow>> readStack(std::optional<xcb_query_tree_cookie_t> sent = std::nullopt);
    std::vector<QRegion> shapesOf(const std::vector<const StackedWindow*>& windows);
    void rememberDesktop(const QImage& image, const QPoint& origin, const QRegion& bare);
    // Paints what is known of `region` from the remembered desktop; answers the rest.
    QRegion paintRememberedDesktop(QImage& image, const QPoint& origin, const QRegion& region) const;
    // Closes the small gaps of the remembered desktop (where a pointer halo lay) from the pixels
    // beside them in the same row, in the rows of `rows`; wide unknown parts stay unknown.
    void fillShortHoles(const QRect& rows);
    void updateRootPixmap(xcb_get_property_cookie_t cookie);
    const Ownership& ownershipOf(const StackedWindow& window);
    // One of our windows that the filter leaves out of the picture.
    bool isLeftOut(
        const StackedWindow& window, const QSet<quint32>& registered, const DisplayFrameSource::Filter& filter);
    // Where a translucent window paints (alpha above 0) within `within`, from its own pixmap, in
    // root coordinates.
    QRegion paintedRegion(const StackedWindow& window, const QRect& within);
    bool compositingManagerRunning();
    xcb_window_t findClient(xcb_window_t frame);
    bool hasWmState(xcb_window_t window);
    qint64 windowPid(xcb_window_t window);
};

std::optional<std::vector<StackedWindow>> X11FrameComposer::Impl::stackedWindows()
{
    const xcb_get_property_cookie_t pixmapCookie = xcb_get_property(c, 0, root, atomRootPixmap, XCB_ATOM_PIXMAP, 0, 1);
    if (watchesStack) {
        // Every report the server sent before this reply has come in with it.
        updateRootPixmap(pixmapCookie);
        drainEvents();
        if (!stackChanged && stack)
            return stack;
        // A change reported while the list below is read makes the next picture read it again.
        stackChanged = false;
        stack = readStack();
        if (!stack)
            stackChanged = true;
        return stack;
    }
    const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(c, root);
    updateRootPixmap(pixmapCookie);
    return readStack(treeCookie);
}

std::optional<std::vector<StackedWindow>> X11FrameComposer::Impl::readStack(std::optional<xcb_query_tree_cookie_t> sent)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, sent ? *sent : xcb_query_tree(c, root), nullptr));
    if (!tree)
        return std::nullopt;

    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies(size_t(std::max(count, 0)));
    std::vector<xcb_get_geometry_cookie_t> geometryCookies(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        attributeCookies[size_t(i)] = xcb_get_window_attributes(c, children[i]);
        geometryCookies[size_t(i)] = xcb_get_geometry(c, children[i]);
    }
    std::vector<StackedWindow> windows;
    windows.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributeCookies[size_t(i)], nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookies[size_t(i)], nullptr));
        if (!attributes || !geometry)
            continue;
        if (attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        const int border = geometry->border_width;
        windows.push_back(
            { children[i], QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border),
                border, geometry->depth, attributes->override_redirect != 0 });
    }
    return windows;
}

// What each window covers on the screen, in root coordinates: its bounding shape where it has one.
std::vector<QRegion> X11FrameComposer::Impl::shapesOf(const std::vector<const StackedWindow*>& windows)
{
    std::vector<QRegion> regions;
    regions.reserve(windows.size());
    if (!shape) {
        for (const StackedWindow* window : windows)
            regions.emplace_back(window->rect);
        return regions;
    }
    std::vector<xcb_shape_get_rectangles_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const StackedWindow* window : windows)
        cookies.push_back(xcb_shape_get_rectangles(c, window->id, XCB_SHAPE_SK_BOUNDING));
    for (size_t i = 0; i < windows.size(); ++i) {
        const StackedWindow& window = *windows[i];
        Reply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(c, cookies[i], nullptr));
        if (!reply) {
            regions.emplace_back(window.rect);
            continue;
        }
        // Relative to the window's origin, inside its border.
        const QPoint origin = window.rect.topLeft() + QPoint(window.border, window.border);
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
        const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
        QList<QRect> list;
        list.reserve(count);
        for (int r = 0; r < count; ++r)
            list.append(QRect(origin.x() + rects[r].x, origin.y() + rects[r].y, rects[r].width, rects[r].height));
        QRegion region;
        if (reply->ordering == XCB_CLIP_ORDERING_YX_BANDED) {
            region.setRects(list.constData(), int(list.size()));
        } else {
            for (const QRect& r : list)
                region += r;
        }
        regions.push_back(region & window.rect);
    }
    return regions;
}

// Keeps the pixels of `bare` (root coordinates, inside the picture) from a picture at `origin`.
void X11FrameComposer::Impl::rememberDesktop(const QImage& image, const QPoint& origin, const QRegion& bare)
{
    if (bare.isEmpty())
        return;
    if (desktop.size() != screen.size()) {
        desktop = QImage(screen.size(), QImage::Format_RGB32);
        desktopKnown = QRegion();
    }
    for (const QRect& r : bare) {
        const qsizetype bytes = qsizetype(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(desktop.scanLine(y) + qsizetype(r.left()) * 4,
                image.constScanLine(y - origin.y()) + qsizetype(r.left() - origin.x()) * 4, size_t(bytes));
    }
    desktopKnown += bare;
}

void X11FrameComposer::Impl::fillShortHoles(const QRect& rows)
{
    constexpr int longestHole = 96;
    if (desktop.size() != screen.size() || desktopKnown.isEmpty())
        return;
    const int width = desktop.width();
    const int firstRow = std::max(0, rows.top());
    const int endRow = std::min(desktop.height(), rows.bottom() + 1);
    if (endRow <= firstRow)
        return;
    std::vector<uint8_t> known(size_t(width) * size_t(endRow - firstRow), 0);
    for (const QRect& r : desktopKnown& QRect(0, firstRow, width, endRow - firstRow)) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(known.begin() + qsizetype(y - firstRow) * width + r.left(), r.width(), uint8_t(1));
    }
    QList<QRect> filled;
    for (int y = firstRow; y < endRow; ++y) {
        const uint8_t* row = known.data() + qsizetype(y - firstRow) * width;
        auto* line = reinterpret_cast<QRgb*>(desktop.scanLine(y));
        int x = 0;
        while (x < width) {
            if (row[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && !row[x])
                ++x;
            const int length = x - start;
            const bool leftKnown = start > 0;
            const bool rightKnown = x < width;
            if (length > longestHole || (!leftKnown && !rightKnown))
                continue;
            const QRgb left = leftKnown ? line[start - 1] : line[x];
            const QRgb right = rightKnown ? line[x] : left;
            for (int i = 0; i < length; ++i) {
                const int t = (i + 1) * 256 / (length + 1);
                line[start + i] = qRgb((qRed(left) * (256 - t) + qRed(right) * t) >> 8,
                    (qGreen(left) * (256 - t) + qGreen(right) * t) >> 8,
                    (qBlue(left) * (256 - t) + qBlue(right) * t) >> 8);
            }
            filled.append(QRect(start, y, length, 1));
        }
    }
    if (filled.isEmpty())
        return;
    QRegion gaps;
    gaps.setRects(filled.constData(), int(filled.size()));
    desktopKnown += gaps;
}

// Paints `region` (root coordinates) from the remembered desktop where it was seen; answers the
// part never seen.
QRegion X11FrameComposer::Impl::paintRememberedDesktop(QImage& image, const QPoint& origin, const QRegion& region) const
{
    const QRegion known = desktop.size() == screen.size() ? region & desktopKnown : QRegion();
    for (const QRect& r : known) {
        const qsizetype bytes = qsizetype(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(image.scanLine(y - origin.y()) + qsizetype(r.left() - origin.x()) * 4,
                desktop.constScanLine(y) + qsizetype(r.left()) * 4, size_t(bytes));
    }
    return region - known;
}

void X11FrameComposer::Impl::updateRootPixmap(xcb_get_property_cookie_t cookie)
{
    Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(c, cookie, nullptr));
    xcb_pixmap_t pixmap = 0;
    if (property && property->type == XCB_ATOM_PIXMAP && property->format == 32
        && xcb_get_property_value_length(property.get()) >= 4)
        pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
    if (pixmap == rootPixmap)
        return;
    rootPixmap = 0;
    rootPixmapSize = {};
    if (pixmap == 0)
        return;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
    if (geometry && geometry->depth == rootDepth) {
        rootPixmap = pixmap;
        rootPixmapSize = QSize(geometry->width, geometry->height);
    }
}

bool X11FrameComposer::Impl::hasWmState(xcb_window_t window)
{
    Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atomWmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    return property && property->type != XCB_ATOM_NONE;
}

qint64 X11FrameComposer::Impl::windowPid(xcb_window_t window)
{
    Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atomPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!property || property->type != XCB_ATOM_CARDINAL || property->format != 32
        || xcb_get_property_value_length(property.get()) < 4)
        return -1;
    return *static_cast<const uint32_t*>(xcb_get_property_value(property.get()));
}

// The client window a window manager wrapped into `frame` (at most two levels down), or 0.
xcb_window_t X11FrameComposer::Impl::findClient(xcb_window_t frame)
{
    std::vector<xcb_window_t> level { frame };
    for (int depth = 0; depth < 2 && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        for (xcb_window_t window : level)
            cookies.push_back(xcb_query_tree(c, window));
        std::vector<xcb_window_t> next;
        for (xcb_query_tree_cookie_t cookie : cookies) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookie, nullptr));
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
        }
        for (xcb_window_t window : next) {
            if (hasWmState(window))
                return window;
        }
        level = std::move(next);
    }
    return 0;
}

bool X11FrameComposer::Impl::isLeftOut(
    const StackedWindow& window, const QSet<quint32>& registered, const DisplayFrameSource::Filter& filter)
{
    const Ownership& owner = ownershipOf(window);
    const bool registeredHere = registered.contains(window.id) || registered.contains(owner.client);
    const bool kept = filter.onlyLeftOutOwnWindows
        ? !filter.onlyLeftOutOwnWindows->contains(window.id) && !filter.onlyLeftOutOwnWindows->contains(owner.client)
        : filter.keptOwnWindows.contains(window.id) || filter.keptOwnWindows.contains(owner.client);
    return (owner.ownedByProcess || registeredHere) && !kept;
}

QRegion X11FrameComposer::Impl::paintedRegion(const StackedWindow& window, const QRect& within)
{
    const QRect part = window.rect & within;
    if (part.isEmpty())
        return {};
    QImage layer(part.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    if (shm && !segment->reserve(size_t(layer.width()) * size_t(layer.height()) * 4))
        return QRegion(part);
    const xcb_pixmap_t pixmap = takePixmapId();
    xcb_composite_name_window_pixmap(c, window.id, pixmap);
    bool missed = false;
    {
        PixelReader reader(c, shm ? segment.get() : nullptr, layer, part.topLeft());
        reader.read(pixmap, part.translated(-window.rect.topLeft()), part.topLeft(), PixelReader::Mode::blend);
        reader.finish();
        missed = reader.missed();
    }
    xcb_free_pixmap(c, pixmap);
    spareIds.push_back(pixmap);
    if (missed)
        return QRegion(part);
    // Runs of painted pixels, a band per row (already in the order QRegion wants).
    QList<QRect> runs;
    for (int y = 0; y < layer.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        int x = 0;
        while (x < layer.width()) {
            while (x < layer.width() && qAlpha(line[x]) == 0)
                ++x;
            const int start = x;
            while (x < layer.width() && qAlpha(line[x]) != 0)
                ++x;
            if (x > start)
                runs.append(QRect(part.left() + start, part.top() + y, x - start, 1));
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

bool X11FrameComposer::Impl::compositingManagerRunning()
{
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

const Ownership& X11FrameComposer::Impl::ownershipOf(const StackedWindow& window)
{
    Ownership& entry = ownership[window.id];
    entry.seen = frameNumber;
    if (entry.settled || (entry.lookAgainAfter != 0 && frameNumber < entry.lookAgainAfter))
        return entry;

    const OwnWindowRegistry& registry = OwnWindowRegistry::shared();
    entry.client = window.id;
    entry.settled = true;
    entry.lookAgainAfter = 0;
    if (registry.isInOwnClientRange(window.id)) {
        entry.ownedByProcess = true;
        return entry;
    }
    if (hasWmState(window.id)) {
        entry.ownedByProcess = windowPid(window.id) == pid;
        return entry;
    }
    if (const xcb_window_t client = findClient(window.id)) {
        entry.client = client;
        entry.ownedByProcess = registry.isInOwnClientRange(client) || windowPid(client) == pid;
        return entry;
    }
    entry.ownedByProcess = windowPid(window.id) == pid;
    if (!window.overrideRedirect) {
        // A window manager may not have wrapped it yet (or none runs): look again in a second.
        entry.settled = false;
        entry.lookAgainAfter = frameNumber + 30;
    }
    return entry;
}

X11FrameComposer::X11FrameComposer(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

X11FrameComposer::~X11FrameComposer() = default;

std::unique_ptr<X11FrameComposer> X11FrameComposer::open(DisplayFrameSource::Error* error)
{
    auto impl = std::make_unique<Impl>();
    int screenNumber = 0;
    impl->c = xcb_connect(nullptr, &screenNumber);
    impl->screenNumber = screenNumber;
    if (xcb_connection_has_error(impl->c)) {
        if (error)
            *error = failure(QStringLiteral("cannot connect to the X display"));
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(impl->c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        if (error)
            *error = { Error::Kind::noDisplay, QStringLiteral("the X display has no screen %1").arg(screenNumber) };
        return nullptr;
    }
    const xcb_screen_t* screen = screens.data;
    impl->root = screen->root;
    impl->rootDepth = screen->root_depth;
    impl->screen = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);

    // Pictures are read as 32-bit little-endian pixels with red in bits 16-23.
    bool layoutFits = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    bool formatFits = false;
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == impl->rootDepth)
            formatFits = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    }
    bool visualFits = false;
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual)
                visualFits = visuals.data->red_mask == 0xff0000 && visuals.data->green_mask == 0xff00
                    && visuals.data->blue_mask == 0xff;
        }
    }
    if (!(layoutFits && formatFits && visualFits)) {
        if (error)
            *error = failure(QStringLiteral("unsupported X screen pixel layout (depth %1)").arg(impl->rootDepth));
        return nullptr;
    }

    xcb_prefetch_extension_data(impl->c, &xcb_shm_id);
    xcb_prefetch_extension_data(impl->c, &xcb_composite_id);
    xcb_prefetch_extension_data(impl->c, &xcb_shape_id);
    const xcb_query_extension_reply_t* shmExtension = xcb_get_extension_data(impl->c, &xcb_shm_id);
    const xcb_query_extension_reply_t* compositeExtension = xcb_get_extension_data(impl->c, &xcb_composite_id);

    if (shmExtension && shmExtension->present) {
        Reply<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(impl->c, xcb_shm_query_version(impl->c), nullptr));
        if (version) {
            impl->segment = std::make_unique<ShmSegment>(impl->c);
            impl->shm = impl->segment->reserve(size_t(impl->screen.width()) * size_t(impl->screen.height()) * 4);
            if (!impl->shm)
                impl->segment.reset();
        }
    }

    if (compositeExtension && compositeExtension->present) {
        Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(impl->c,
            xcb_composite_query_version(impl->c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION), nullptr));
        // Window pixmaps need Composite 0.2.
        if (version && (version->major_version > 0 || version->minor_version >= 2)) {
            Reply<xcb_generic_error_t> redirectError(xcb_request_check(impl->c,
                xcb_composite_redirect_subwindows_checked(impl->c, impl->root, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
            impl->composite = !redirectError;
            if (impl->composite)
                holdRedirectionForTheProcess(impl->root);
        }
    }
    if (!impl->composite)
        logMissingCompositeOnce();
    const xcb_query_extension_reply_t* shapeExtension = xcb_get_extension_data(impl->c, &xcb_shape_id);
    impl->shape = shapeExtension && shapeExtension->present;

    xcb_prefetch_extension_data(impl->c, &xcb_damage_id);
    const xcb_query_extension_reply_t* damageExtension = xcb_get_extension_data(impl->c, &xcb_damage_id);
    if (impl->composite && damageExtension && damageExtension->present) {
        Reply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
            impl->c, xcb_damage_query_version(impl->c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
        impl->damage = bool(version);
        impl->damageEventBase = damageExtension->first_event;
    }

    impl->atomPid = internAtom(impl->c, "_NET_WM_PID");
    impl->atomWmState = internAtom(impl->c, "WM_STATE");
    impl->atomRootPixmap = internAtom(impl->c, "_XROOTPMAP_ID");
    return std::unique_ptr<X11FrameComposer>(new X11FrameComposer(std::move(impl)));
}

void X11FrameComposer::releaseSparePictures()
{
    d->imagePool.clear();
}

void X11FrameComposer::watchWindowStack()
{
    if (d->watchesStack || d->lost())
        return;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    Reply<xcb_generic_error_t> error(
        xcb_request_check(d->c, xcb_change_window_attributes_checked(d->c, d->root, XCB_CW_EVENT_MASK, &mask)));
    d->watchesStack = !error;
    d->stackChanged = true;
}

void X11FrameComposer::readPendingEvents()
{
    if (!d->lost())
        d->drainEvents();
}

void X11FrameComposer::setPicturesInFlight(int count)
{
    d->imagePoolLimit = size_t(std::max(3, count + 1));
}

QRect X11FrameComposer::screenRect() const
{
    return d->screen;
}

bool X11FrameComposer::canLeaveOutOwnWindows() const
{
    return d->composite;
}

bool X11FrameComposer::connectionLost() const
{
    return d->lost();
}

QImage X11FrameComposer::compose(const QRect& rect, const DisplayFrameSource::Filter& filter,
    DisplayFrameSource::Error* error, const std::function<void(QImage&)>& paintOver)
{
    if (d->lost()) {
        if (error)
            *error = failure(QStringLiteral("the connection to the X server was lost"));
        return {};
    }
    // The screen may have changed its size (RandR) since the last picture.
    Reply<xcb_get_geometry_reply_t> rootGeometry(
        xcb_get_geometry_reply(d->c, xcb_get_geometry(d->c, d->root), nullptr));
    if (rootGeometry)
        d->screen = QRect(0, 0, rootGeometry->width, rootGeometry->height);
    const QRect area = rect & d->screen;
    if (area.isEmpty()) {
        if (error)
            *error = { Error::Kind::noDisplay, QStringLiteral("the rectangle lies outside the X screen") };
        return {};
    }
    if (d->shm && !d->segment->reserve(size_t(area.width()) * size_t(area.height()) * 4)) {
        // No shared memory this large: the pixels come in the replies instead.
        d->shm = false;
        d->segment.reset();
    }

    // Every request answered and the connection still there: the picture is done.
    const auto finished = [this, error, &paintOver](QImage& image) -> QImage {
        d->drainEvents();
        if (d->lost()) {
            if (error)
                *error = failure(QStringLiteral("the connection to the X server was lost"));
            return {};
        }
        // Still the only reference: drawing now changes the picture in place, where drawing into
        // the returned (shared) one would copy it whole first.
        if (paintOver)
            paintOver(image);
        d->keepImage(image);
        return image;
    };

    QImage image = d->takeImage(area.size());
    PixelReader reader(d->c, d->segment.get(), image, area.topLeft());
    if (!d->composite || !filter.leaveOutOwnWindows) {
        reader.read(d->root, area, area.topLeft(), PixelReader::Mode::opaque);
        reader.finish();
        return finished(image);
    }

    ++d->frameNumber;
    const std::optional<std::vector<StackedWindow>> windows = d->stackedWindows();
    if (!windows) {
        if (error)
            *error = failure(QStringLiteral("cannot read the window list of the X screen"));
        return {};
    }

    // Which windows in the area are ours, and where the desktop lies bare.
    const QSet<quint32> registered = OwnWindowRegistry::shared().windows();
    std::vector<const StackedWindow*> own;
    std::vector<bool> isOwn(windows->size(), false);
    QRegion bare(area);
    for (size_t i = 0; i < windows->size(); ++i) {
        const StackedWindow& window = (*windows)[i];
        const QRect part = window.rect & area;
        if (part.isEmpty()) {
            d->touch(window.id);
            continue;
        }
        if (d->isLeftOut(window, registered, filter)) {
            own.push_back(&window);
            isOwn[i] = true;
        } else {
            bare -= part;
        }
    }
    for (auto it = d->ownership.begin(); it != d->ownership.end();) {
        if (it->second.seen != d->frameNumber)
            it = d->ownership.erase(it);
        else
            ++it;
    }
    QRegion ownArea;
    for (const QRegion& region : d->shapesOf(own))
        ownArea += region & area;
    // Our windows hide the desktop only where their shape lets them show: without a compositing
    // manager a full-display overlay is shaped to its few drawn pixels.
    bare -= ownArea;

    // The screen as shown: every pixel outside our own windows stays as read here. A ragged
    // remainder (a round window) is read whole, the part beneath our windows painted over below.
    const QRegion shown = QRegion(area) - ownArea;
    if (shown.rectCount() > 16) {
        reader.read(d->root, shown.boundingRect(), shown.boundingRect().topLeft(), PixelReader::Mode::opaque);
    } else {
        for (const QRect& r : shown)
            reader.read(d->root, r, r.topLeft(), PixelReader::Mode::opaque);
    }
    reader.finish();
    // Pixels of the screen that could not be read (rare: the read of the root failed).
    QRegion holes = reader.takeMissedArea();
    if (!d->rootPixmap) {
        // Seen once, the background is known for when one of our windows lies over it; looked at
        // again now and then, for a wallpaper that changes.
        const QRegion fresh = d->frameNumber % 30 == 0 ? bare : bare - d->desktopKnown;
        d->rememberDesktop(image, area.topLeft(), fresh - holes.translated(area.topLeft()));
    }
    if (ownArea.isEmpty()) {
        DesktopReconstruction::fillFromSurroundings(image, holes);
        return finished(image);
    }

    // Beneath our windows: the other windows from their own pixmaps, top to bottom as far as
    // opaque ones reach.
    struct Piece {
        const StackedWindow* window;
        QRegion region;
        bool blend;
    };
    std::vector<Piece> pieces;
    QRegion covered;
    for (size_t i = windows->size(); i-- > 0;) {
        const StackedWindow& window = (*windows)[i];
        if (isOwn[i] || (window.depth != 24 && window.depth != 32))
            continue;
        const QRegion visible = (ownArea & window.rect) - covered;
        if (visible.isEmpty())
            continue;
        // A 32-bit window is translucent: what lies beneath it still shows.
        const bool blend = window.depth == 32;
        pieces.push_back({ &window, visible, blend });
        if (!blend)
            covered += window.rect;
    }

    const QRegion background = ownArea - covered;
    QRegion unknown = background;
    if (d->rootPixmap) {
        const QRegion fromPixmap = background & QRect(QPoint(0, 0), d->rootPixmapSize);
        for (const QRect& r : fromPixmap)
            reader.read(d->rootPixmap, r, r.topLeft(), PixelReader::Mode::opaque);
        reader.finish();
        unknown -= fromPixmap;
    }
    unknown = d->paintRememberedDesktop(image, area.topLeft(), unknown);
    holes += unknown.translated(-area.topLeft());

    // The opaque windows beneath ours first, then the places nothing could show made up from
    // their surroundings, then the translucent windows blended over both.
    std::vector<xcb_pixmap_t> named;
    const auto readPieces = [&](bool blend) {
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            if (it->blend != blend)
                continue;
            const xcb_pixmap_t pixmap = d->takePixmapId();
            xcb_composite_name_window_pixmap(d->c, it->window->id, pixmap);
            named.push_back(pixmap);
            const QPoint origin = it->window->rect.topLeft();
            for (const QRect& r : it->region)
                reader.read(pixmap, r.translated(-origin), r.topLeft(),
                    blend ? PixelReader::Mode::blend : PixelReader::Mode::opaque);
        }
        reader.finish();
    };
    readPieces(false);
    holes += reader.takeMissedArea();
    if (!holes.isEmpty()) {
        // A window whose pixels could not be read shows the desktop remembered there, if any.
        const QRegion missedWindows = (holes.translated(area.topLeft()) - unknown);
        const QRegion stillUnknown = d->paintRememberedDesktop(image, area.topLeft(), missedWindows);
        holes = (unknown + stillUnknown).translated(-area.topLeft());
        DesktopReconstruction::fillFromSurroundings(image, holes);
    }
    readPieces(true);
    for (xcb_pixmap_t pixmap : named) {
        xcb_free_pixmap(d->c, pixmap);
        d->spareIds.push_back(pixmap);
    }
    return finished(image);
}

void X11FrameComposer::learnDesktopBackground(const DisplayFrameSource::Filter& filter, const QRect& area)
{
    if (!d->composite || !filter.leaveOutOwnWindows || d->lost())
        return;
    const QRect look = area.isEmpty() ? d->screen : area & d->screen;
    if (look.isEmpty())
        return;
    ++d->frameNumber;
    const std::optional<std::vector<StackedWindow>> windows = d->stackedWindows();
    if (!windows || d->rootPixmap)
        return;
    // The screen first, our windows' paint after it: a window that paints in between counts as
    // painted, never as desktop.
    QImage image = d->takeImage(look.size());
    if (d->shm && !d->segment->reserve(size_t(image.width()) * size_t(image.height()) * 4)) {
        d->shm = false;
        d->segment.reset();
    }
    {
        PixelReader reader(d->c, d->segment.get(), image, look.topLeft());
        reader.read(d->root, look, look.topLeft(), PixelReader::Mode::opaque);
        reader.finish();
        if (reader.missed())
            return;
    }
    // The desktop shows wherever no window lies, and, under a compositing manager, also through
    // the clear parts of our own translucent windows (the pointer overlays cover whole displays
    // but paint a few pixels).
    const bool seeThrough = d->compositingManagerRunning();
    const QSet<quint32> registered = OwnWindowRegistry::shared().windows();
    QRegion bare(look);
    std::vector<const StackedWindow*> opaqueOwn;
    for (const StackedWindow& window : *windows) {
        if ((window.rect & look).isEmpty())
            continue;
        if (!d->isLeftOut(window, registered, filter))
            bare -= window.rect;
        else if (seeThrough && window.depth == 32)
            bare -= d->paintedRegion(window, look);
        else
            opaqueOwn.push_back(&window);
    }
    for (const QRegion& region : d->shapesOf(opaqueOwn))
        bare -= region;
    bare &= look;
    d->drainEvents();
    d->rememberDesktop(image, look.topLeft(), bare);
    d->keepImage(image);
    d->fillShortHoles(look);
}

std::optional<X11FrameComposer::Impl::TopWindow> X11FrameComposer::Impl::topWindowOf(quint32 windowId, QString* failure)
{
    std::vector<QString> failures;
    std::vector<std::optional<TopWindow>> tops = topWindowsOf({ windowId }, failures);
    if (!tops.front())
        *failure = failures.front();
    return tops.front();
}

std::optional<X11FrameComposer::Impl::TopWindow> X11FrameComposer::Impl::describeTop(xcb_window_t top,
    const xcb_get_window_attributes_reply_t& attributes, const xcb_get_geometry_reply_t& geometry, quint32 windowId,
    QString* failure) const
{
    if (attributes.map_state != XCB_MAP_STATE_VIEWABLE) {
        *failure = QStringLiteral("window 0x%1 is not shown").arg(windowId, 0, 16);
        return std::nullopt;
    }
    if (geometry.depth != 24 && geometry.depth != 32) {
        *failure = QStringLiteral("window 0x%1 has an unsupported depth %2").arg(windowId, 0, 16).arg(geometry.depth);
        return std::nullopt;
    }
    TopWindow result;
    result.window = top;
    result.border = geometry.border_width;
    result.size = QSize(geometry.width + 2 * result.border, geometry.height + 2 * result.border);
    result.translucent = geometry.depth == 32;
    result.position = QPoint(geometry.x, geometry.y);
    // The largest picture a window can hold here; anything larger is refused, not allocated.
    constexpr int maximumSide = 16384;
    if (result.size.isEmpty() || result.size.width() > maximumSide || result.size.height() > maximumSide) {
        *failure = QStringLiteral("window 0x%1 has an unusable size").arg(windowId, 0, 16);
        return std::nullopt;
    }
    return result;
}

std::vector<std::optional<X11FrameComposer::Impl::TopWindow>> X11FrameComposer::Impl::topWindowsOf(
    const QList<quint32>& windowIds, std::vector<QString>& failures)
{
    const size_t count = size_t(windowIds.size());
    std::vector<std::optional<TopWindow>> tops(count);
    failures.assign(count, QString());
    // The top-level window each one is found to lie in (0: not found yet).
    std::vector<xcb_window_t> found(count, 0);

    // Frames found before that still hold their windows as the root's children.
    struct Check {
        size_t index;
        xcb_window_t top;
        xcb_query_tree_cookie_t tree;
        xcb_query_tree_cookie_t client;
    };
    std::vector<Check> checks;
    for (size_t i = 0; i < count; ++i) {
        if (const auto known = topOfClient.find(windowIds.at(qsizetype(i))); known != topOfClient.end())
            checks.push_back(
                { i, known->second, xcb_query_tree(c, known->second), xcb_query_tree(c, windowIds.at(qsizetype(i))) });
    }
    for (const Check& check : checks) {
        const quint32 windowId = windowIds.at(qsizetype(check.index));
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, check.tree, nullptr));
        Reply<xcb_query_tree_reply_t> client(xcb_query_tree_reply(c, check.client, nullptr));
        // Nested deeper than directly in the frame: the walk below settles it.
        if (tree && tree->parent == root && client && (windowId == check.top || client->parent == check.top))
            found[check.index] = check.top;
        else
            topOfClient.erase(windowId);
    }

    // Up the window tree, one level for all windows per round trip, to the root's child that
    // holds each: the frame a window manager drew around it.
    std::vector<size_t> walking;
    std::vector<xcb_window_t> at(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (!found[i]) {
            walking.push_back(i);
            at[i] = windowIds.at(qsizetype(i));
        }
    }
    for (int depth = 0; !walking.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(walking.size());
        for (const size_t i : walking)
            cookies.push_back(xcb_query_tree(c, at[i]));
        std::vector<size_t> higher;
        for (size_t k = 0; k < walking.size(); ++k) {
            const size_t i = walking[k];
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies[k], nullptr));
            if (!tree) {
                failures[i] = QStringLiteral("window 0x%1 is gone").arg(windowIds.at(qsizetype(i)), 0, 16);
            } else if (tree->parent == root || tree->parent == XCB_WINDOW_NONE) {
                found[i] = at[i];
            } else if (depth >= 16) {
                failures[i] = QStringLiteral("window 0x%1 lies too deep in the window tree")
                                  .arg(windowIds.at(qsizetype(i)), 0, 16);
            } else {
                at[i] = tree->parent;
                higher.push_back(i);
            }
        }
        walking = std::move(higher);
    }

    struct Ask {
        size_t index;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Ask> asks;
    for (size_t i = 0; i < count; ++i) {
        if (found[i])
            asks.push_back({ i, xcb_get_window_attributes(c, found[i]), xcb_get_geometry(c, found[i]) });
    }
    for (const Ask& ask : asks) {
        const quint32 windowId = windowIds.at(qsizetype(ask.index));
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, ask.attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, ask.geometry, nullptr));
        if (!attributes || !geometry) {
            failures[ask.index] = QStringLiteral("window 0x%1 is gone").arg(windowId, 0, 16);
            topOfClient.erase(windowId);
            continue;
        }
        // Bounded: forgotten wholesale when it grows large (windows come and go).
        if (topOfClient.size() >= 1024)
            topOfClient.clear();
        topOfClient[windowId] = found[ask.index];
        tops[ask.index] = describeTop(found[ask.index], *attributes, *geometry, windowId, &failures[ask.index]);
    }
    return tops;
}

QImage X11FrameComposer::Impl::readWindow(const TopWindow& top, quint32 windowId, QString* failure)
{
    const xcb_pixmap_t pixmap = takePixmapId();
    Reply<xcb_generic_error_t> nameError(
        xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, top.window, pixmap)));
    if (nameError) {
        spareIds.push_back(pixmap);
        *failure = QStringLiteral("window 0x%1 has no pixmap").arg(windowId, 0, 16);
        return {};
    }
    const QSize& size = top.size;
    if (shm && !segment->reserve(size_t(size.width()) * size_t(size.height()) * 4)) {
        shm = false;
        segment.reset();
    }

    QImage image(size, top.translucent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) {
        xcb_free_pixmap(c, pixmap);
        spareIds.push_back(pixmap);
        *failure = QStringLiteral("no memory for a picture of window 0x%1").arg(windowId, 0, 16);
        return {};
    }
    if (top.translucent)
        image.fill(Qt::transparent);
    bool missed = false;
    {
        PixelReader reader(c, segment.get(), image, QPoint());
        reader.read(pixmap, QRect(QPoint(), size), QPoint(),
            top.translucent ? PixelReader::Mode::blend : PixelReader::Mode::opaque);
        reader.finish();
        missed = reader.missed();
    }
    xcb_free_pixmap(c, pixmap);
    spareIds.push_back(pixmap);
    drainEvents();
    if (lost()) {
        *failure = QStringLiteral("the connection to the X server was lost");
        return {};
    }
    if (missed) {
        *failure = QStringLiteral("window 0x%1 went away while it was read").arg(windowId, 0, 16);
        return {};
    }
    return image;
}

// The top-level frame of a window whose own pixmap can be read, or why there is none.
std::optional<X11FrameComposer::Impl::TopWindow> X11FrameComposer::Impl::readableTopWindowOf(
    quint32 windowId, QString* problem)
{
    if (lost()) {
        *problem = QStringLiteral("the connection to the X server was lost");
        return std::nullopt;
    }
    if (!composite) {
        *problem = QStringLiteral("no Composite extension: windows have no pixmaps of their own");
        return std::nullopt;
    }
    return topWindowOf(windowId, problem);
}

namespace {

QImage failedWindow(DisplayFrameSource::Error* error, const QString& description)
{
    if (error)
        *error = failure(description);
    return {};
}

} // namespace

QImage X11FrameComposer::composeWindow(quint32 windowId, DisplayFrameSource::Error* error, QRect* frame)
{
    const auto fail = [error](const QString& description) { return failedWindow(error, description); };
    QString problem;
    const std::optional<Impl::TopWindow> top = d->readableTopWindowOf(windowId, &problem);
    if (!top)
        return fail(problem);
    QImage image = d->readWindow(*top, windowId, &problem);
    if (image.isNull())
        return fail(problem);
    if (frame) {
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            d->c, xcb_translate_coordinates(d->c, top->window, d->root, 0, 0), nullptr));
        *frame = origin ? QRect(QPoint(origin->dst_x - top->border, origin->dst_y - top->border), top->size)
                        : QRect(top->position, top->size);
    }
    return image;
}

const QImage* X11FrameComposer::Impl::keptThumbnail(const TopWindow& top, int maximumWidth)
{
    const auto it = thumbnails.find(top.window);
    if (it == thumbnails.end())
        return nullptr;
    Thumbnail& kept = it->second;
    kept.lastUsed = ++thumbnailClock;
    if (kept.drawnSince || kept.size != top.size || kept.maximumWidth != maximumWidth || kept.image.isNull())
        return nullptr;
    return &kept.image;
}

void X11FrameComposer::Impl::watchForThumbnail(const TopWindow& top)
{
    if (!damage)
        return;
    auto it = thumbnails.find(top.window);
    if (it == thumbnails.end()) {
        Thumbnail fresh;
        fresh.damage = xcb_generate_id(c);
        xcb_damage_create(c, fresh.damage, top.window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        fresh.lastUsed = ++thumbnailClock;
        it = thumbnails.emplace(top.window, std::move(fresh)).first;
    } else {
        // Cleared before the read: drawing from here on reports again.
        xcb_damage_subtract(c, it->second.damage, XCB_NONE, XCB_NONE);
    }
    it->second.drawnSince = false;
    it->second.image = QImage();
}

void X11FrameComposer::Impl::keepThumbnail(const TopWindow& top, int maximumWidth, const QImage& image)
{
    const auto it = thumbnails.find(top.window);
    if (it == thumbnails.end())
        return;
    if (image.isNull()) {
        // Read again next time.
        it->second.drawnSince = true;
        return;
    }
    it->second.size = top.size;
    it->second.maximumWidth = maximumWidth;
    it->second.image = image;
    trimThumbnails();
}

namespace {

// A thumbnail straight from a window's pixels as the server wrote them (the alpha byte of an
// opaque window left at 0): scaled down to `maximumWidth` when wider, else copied.
QImage thumbnailFromPixels(const uint8_t* pixels, const QSize& size, bool translucent, int maximumWidth)
{
    const QImage::Format format = translucent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage thumbnail;
    if (size.width() > maximumWidth) {
        const QImage raw(pixels, size.width(), size.height(), size.width() * 4, format);
        thumbnail = raw.scaledToWidth(maximumWidth, Qt::SmoothTransformation);
        if (thumbnail.isNull() || translucent)
            return thumbnail;
        for (int y = 0; y < thumbnail.height(); ++y) {
            auto* row = reinterpret_cast<quint32*>(thumbnail.scanLine(y));
            for (int x = 0; x < thumbnail.width(); ++x)
                row[x] |= 0xff000000u;
        }
        return thumbnail;
    }
    thumbnail = QImage(size, format);
    if (thumbnail.isNull())
        return thumbnail;
    if (translucent) {
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(thumbnail.scanLine(y), pixels + qsizetype(y) * size.width() * 4, size_t(size.width()) * 4);
    } else {
        copyOpaque(pixels, size.width() * 4, thumbnail, QPoint(), size);
    }
    return thumbnail;
}

// How many thumbnails are scaled at once, each on its own thread.
constexpr size_t scalingGroup = 4;

// Runs work(0) … work(count - 1), some on the global thread pool and the rest on this thread,
// and returns when all are done. It never waits for a pool thread that has not started: whatever
// is left when this thread runs out of its own share, it does itself.
void runSideBySide(int count, const std::function<void(int)>& work)
{
    struct Shared {
        std::function<void(int)> work;
        int count = 0;
        std::atomic<int> next { 0 };
        std::atomic<int> done { 0 };
        std::mutex mutex;
        std::condition_variable finished;
    };
    const auto drain = [](Shared& shared) {
        for (int i = shared.next++; i < shared.count; i = shared.next++) {
            shared.work(i);
            if (++shared.done == shared.count) {
                std::lock_guard lock(shared.mutex);
                shared.finished.notify_all();
            }
        }
    };
    auto shared = std::make_shared<Shared>();
    shared->work = work;
    shared->count = count;
    const int helpers = std::min(count - 1, QThread::idealThreadCount() - 1);
    for (int i = 0; i < helpers; ++i)
        QThreadPool::globalInstance()->start([shared, drain] { drain(*shared); });
    drain(*shared);
    std::unique_lock lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done == shared->count; });
}

} // namespace

QImage X11FrameComposer::composeWindowThumbnail(quint32 windowId, int maximumWidth, DisplayFrameSource::Error* error)
{
    QImage result;
    QString problem;
    composeWindowThumbnails({ windowId }, maximumWidth, [&](int, const QImage& thumbnail, const QString& failure) {
        result = thumbnail;
        problem = failure;
    });
    if (result.isNull())
        return failedWindow(error, problem);
    return result;
}

void X11FrameComposer::composeWindowThumbnails(const QList<quint32>& windowIds, int maximumWidth,
    const ThumbnailHandler& handler, const std::function<bool()>& stopped)
{
    const auto isStopped = [&stopped] { return stopped && stopped(); };
    const auto failAll = [&](const QString& problem) {
        for (qsizetype i = 0; i < windowIds.size(); ++i)
            handler(int(i), QImage(), problem);
    };
    if (windowIds.isEmpty())
        return;
    if (maximumWidth < 1)
        return failAll(QStringLiteral("no room for a thumbnail"));
    if (d->lost())
        return failAll(QStringLiteral("the connection to the X server was lost"));
    if (!d->composite)
        return failAll(QStringLiteral("no Composite extension: windows have no pixmaps of their own"));

    std::vector<QString> failures;
    const std::vector<std::optional<Impl::TopWindow>> tops = d->topWindowsOf(windowIds, failures);
    // Damage reports that came in since the last look.
    d->drainEvents();

    // Kept thumbnails go out at once; the rest are read.
    std::vector<size_t> toRead;
    size_t largest = 0;
    for (size_t i = 0; i < tops.size(); ++i) {
        if (!tops[i]) {
            handler(int(i), QImage(), failures[i]);
            continue;
        }
        if (const QImage* kept = d->keptThumbnail(*tops[i], maximumWidth)) {
            handler(int(i), *kept, QString());
            continue;
        }
        toRead.push_back(i);
        largest = std::max(largest, size_t(tops[i]->size.width()) * size_t(tops[i]->size.height()) * 4);
    }
    if (toRead.empty())
        return;
    if (d->shm && !d->segment->reserve(largest)) {
        d->shm = false;
        d->segment.reset();
    }

    // The pixels of many windows are asked for before the first answer is awaited, so the server
    // reads the next windows while this thread scales the earlier ones. With shared memory each
    // read lands in its own part of the segment, used as a ring: a part is asked for again only
    // once the thumbnail from it is made. Without it, the replies waiting in memory are bounded
    // by as many bytes.
    const size_t room = d->shm ? d->segment->size() : std::max<size_t>(largest, size_t(32) << 20);
    struct Pending {
        size_t index;
        size_t offset;
        size_t bytes;
        xcb_pixmap_t pixmap;
        xcb_shm_get_image_cookie_t shmCookie;
        xcb_get_image_cookie_t cookie;
    };
    std::deque<Pending> pending;
    size_t head = 0; // where the next read lands in the segment
    size_t inFlight = 0; // bytes asked for and not yet taken
    // Where a read of `bytes` can land now, if anywhere.
    const auto placeFor = [&](size_t bytes) -> std::optional<size_t> {
        if (pending.empty()) {
            head = 0;
            return bytes <= room ? std::optional<size_t>(0) : std::nullopt;
        }
        if (!d->shm)
            return inFlight + bytes <= room ? std::optional<size_t>(0) : std::nullopt;
        const size_t oldest = pending.front().offset;
        if (head > oldest) {
            if (head + bytes <= room)
                return head;
            if (bytes <= oldest)
                return size_t(0);
            return std::nullopt;
        }
        return head + bytes <= oldest ? std::optional<size_t>(head) : std::nullopt;
    };
    size_t next = 0;
    bool stop = false;
    while (!stop && (next < toRead.size() || !pending.empty())) {
        while (next < toRead.size() && !isStopped()) {
            const Impl::TopWindow& top = *tops[toRead[next]];
            const size_t bytes = size_t(top.size.width()) * size_t(top.size.height()) * 4;
            const std::optional<size_t> offset = placeFor(bytes);
            if (!offset)
                break;
            d->watchForThumbnail(top);
            Pending read { toRead[next], *offset, bytes, d->takePixmapId(), {}, {} };
            // A window that cannot be named (unmapped meanwhile) makes the read fail: no wait for
            // the naming alone.
            xcb_composite_name_window_pixmap(d->c, top.window, read.pixmap);
            const auto width = uint16_t(top.size.width());
            const auto height = uint16_t(top.size.height());
            if (d->shm)
                read.shmCookie = xcb_shm_get_image(d->c, read.pixmap, 0, 0, width, height, ~0u,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, d->segment->seg(), uint32_t(read.offset));
            else
                read.cookie = xcb_get_image(d->c, XCB_IMAGE_FORMAT_Z_PIXMAP, read.pixmap, 0, 0, width, height, ~0u);
            xcb_free_pixmap(d->c, read.pixmap);
            head = read.offset + bytes;
            inFlight += bytes;
            pending.push_back(read);
            ++next;
        }
        xcb_flush(d->c);
        if (pending.empty())
            break;
        // The oldest few reads are scaled side by side once their pixels are in; the server reads
        // on into the rest of the ring meanwhile.
        const size_t group = std::min(pending.size(), scalingGroup);
        std::vector<Reply<xcb_shm_get_image_reply_t>> shmReplies(group);
        std::vector<Reply<xcb_get_image_reply_t>> replies(group);
        std::vector<const uint8_t*> pixels(group, nullptr);
        for (size_t k = 0; k < group; ++k) {
            const Pending& read = pending[k];
            if (d->shm) {
                shmReplies[k].reset(xcb_shm_get_image_reply(d->c, read.shmCookie, nullptr));
                if (shmReplies[k])
                    pixels[k] = d->segment->data() + read.offset;
            } else {
                replies[k].reset(xcb_get_image_reply(d->c, read.cookie, nullptr));
                if (replies[k] && size_t(xcb_get_image_data_length(replies[k].get())) >= read.bytes)
                    pixels[k] = xcb_get_image_data(replies[k].get());
            }
        }
        stop = isStopped();
        std::vector<QImage> made(group);
        if (!stop) {
            runSideBySide(int(group), [&](int k) {
                const Impl::TopWindow& top = *tops[pending[size_t(k)].index];
                if (pixels[size_t(k)])
                    made[size_t(k)] = thumbnailFromPixels(pixels[size_t(k)], top.size, top.translucent, maximumWidth);
            });
        }
        const bool lost = d->lost();
        for (size_t k = 0; k < group; ++k) {
            const Pending read = pending.front();
            pending.pop_front();
            inFlight -= read.bytes;
            d->spareIds.push_back(read.pixmap);
            d->keepThumbnail(*tops[read.index], maximumWidth, made[k]);
            if (stop)
                continue;
            if (lost)
                handler(int(read.index), QImage(), QStringLiteral("the connection to the X server was lost"));
            else if (made[k].isNull())
                handler(int(read.index), QImage(),
                    QStringLiteral("window 0x%1 went away while it was read")
                        .arg(windowIds.at(qsizetype(read.index)), 0, 16));
            else
                handler(int(read.index), made[k], QString());
        }
    }
    // The answers of reads a stop left behind.
    for (const Pending& read : pending) {
        d->spareIds.push_back(read.pixmap);
        if (d->shm)
            std::free(xcb_shm_get_image_reply(d->c, read.shmCookie, nullptr));
        else
            std::free(xcb_get_image_reply(d->c, read.cookie, nullptr));
        d->keepThumbnail(*tops[read.index], maximumWidth, QImage());
    }
    d->drainEvents();
}
