// The frame composer's pictures of single windows, from the pixmaps Composite keeps for them,
// and their thumbnails, kept while the Damage extension reports no drawing.
#include "Capture/X11FrameComposerImpl.h"

#include "Platform/XcbReply.h"

#include <QThread>
#include <QThreadPool>

#include <xcb/composite.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

using namespace X11Capture;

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
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, check.tree, nullptr));
        XcbReply<xcb_query_tree_reply_t> client(xcb_query_tree_reply(c, check.client, nullptr));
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
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies[k], nullptr));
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
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, ask.attributes, nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, ask.geometry, nullptr));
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
    XcbReply<xcb_generic_error_t> nameError(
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
        XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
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
        std::vector<XcbReply<xcb_shm_get_image_reply_t>> shmReplies(group);
        std::vector<XcbReply<xcb_get_image_reply_t>> replies(group);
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
