#pragma once

#include "Capture/RememberedDesktop.h"
#include "Capture/X11FrameComposer.h"
#include "Capture/X11PixelReader.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSet>

#include <xcb/damage.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

// The state the frame composer keeps on its connection, shared by the files that do its jobs:
// X11FrameComposer.cpp (connecting, pictures of the screen), X11WindowTracking.cpp (the window
// stack, which windows are ours, their shapes) and X11WindowPictures.cpp (pictures and thumbnails
// of single windows). The desktop as last seen bare is a RememberedDesktop; pixels travel
// through X11PixelReader.h.
namespace X11Capture {

using Error = DisplayFrameSource::Error;

inline Error failure(const QString& description)
{
    return { Error::Kind::failed, description };
}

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

} // namespace X11Capture

struct X11FrameComposer::Impl {
    using StackedWindow = X11Capture::StackedWindow;
    using Ownership = X11Capture::Ownership;
    using ShmSegment = X11Capture::ShmSegment;

    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    uint8_t rootDepth = 0;
    QRect screen;
    bool composite = false;
    bool shm = false;
    bool shape = false;
    uint8_t shapeEventBase = 0;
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
    // Where our own windows lay in the last pictures, and when: a compositing manager shows a
    // window that just moved or went away where it was until its next repaint, so those places
    // are made up as beneath our windows for a moment more (see compose).
    struct OwnPlace {
        QRegion region;
        std::chrono::steady_clock::time_point seen;
    };
    std::vector<OwnPlace> recentOwnPlaces;
    static constexpr std::chrono::milliseconds ownPlaceLinger { 250 };
    // Where shown windows moved from and to (rectangles around their places before and after each
    // reported move, or where they came, went or changed shape), and when the report came: a look
    // at the desktop read while a window moved, or soon after (a compositing manager repaints a
    // little later), leaves these places out instead of throwing the whole look away. Our loupe
    // and halo move at every frame, so a look at a large area would otherwise never succeed while
    // the pointer moves. Kept for ownPlaceLinger.
    struct MovedPlace {
        QRect bounds;
        std::chrono::steady_clock::time_point first;
        std::chrono::steady_clock::time_point seen;
    };
    static constexpr std::chrono::milliseconds movedPlaceSlot { 8 };
    std::vector<MovedPlace> movedPlaces;
    // How many of windowChanges have their places in movedPlaces (moves, restacks, windows mapped,
    // unmapped or reshaped; windowsToPlace holds those whose place is still to be asked), less
    // unplacedChanges: every other change (a window reparented, say) leaves nothing known of where
    // the screen changed.
    quint64 placedChanges = 0;
    quint64 unplacedChanges = 0;
    std::vector<xcb_window_t> windowsToPlace;
    // Where each top-level window lies as the window list last read says, or as the server
    // reported since (created or configured), shown or not; kept from one look to the next, so that
    // a window restacked in place (ours are, whenever one of them comes to the front) is known not
    // to have moved.
    std::unordered_map<xcb_window_t, QRect> lastPlaces;
    // The top-level windows not shown (unmapped, or created and not mapped yet) as last read or
    // reported: moving or restacking one changes nothing on the screen.
    QSet<xcb_window_t> unshownWindows;
    // Whether lastPlaces holds a list read before.
    bool placesRead = false;
    // Takes the places of the root's children as just read (`shown`: viewable) for the last ones.
    // A window shown in another place than the list before said (or shown only in one of the two)
    // changed there since, heard or not: between two pictures of a stream nobody listens, and a
    // compositing manager may still show our halo where it was a picture ago.
    void keepPlacesAsRead(const std::vector<std::tuple<xcb_window_t, QRect, bool>>& children)
    {
        std::unordered_map<xcb_window_t, QRect> shownBefore;
        if (placesRead) {
            for (const auto& [window, place] : lastPlaces) {
                if (!unshownWindows.contains(window))
                    shownBefore.emplace(window, place);
            }
        }
        lastPlaces.clear();
        unshownWindows.clear();
        for (const auto& [window, place, shown] : children) {
            lastPlaces[window] = place;
            if (!shown)
                unshownWindows.insert(window);
            const auto before = shownBefore.find(window);
            if (placesRead && shown && (before == shownBefore.end() || before->second != place))
                changedPlace(before == shownBefore.end() ? place : before->second | place);
            if (before != shownBefore.end() && (!shown || before->second == place))
                shownBefore.erase(before);
        }
        // Gone, hidden, or moved (its new place is counted above).
        for (const auto& [window, place] : shownBefore)
            changedPlace(place);
        placesRead = true;
    }
    // The places of movedPlaces heard within ownPlaceLinger before `now`; drops older ones.
    QRegion recentlyMovedPlaces(std::chrono::steady_clock::time_point now)
    {
        std::erase_if(movedPlaces, [&](const MovedPlace& place) { return now - place.seen > ownPlaceLinger; });
        QRegion places;
        for (const MovedPlace& place : movedPlaces)
            places += place.bounds;
        return places;
    }
    // The desktop background as last seen where no window lay over it, in root coordinates: what
    // shows beneath our windows when no wallpaper pixmap is set.
    RememberedDesktop desktop;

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
    // The root's children as last read, bottom to top, shown or not: where a restacked window
    // goes among them.
    std::vector<xcb_window_t> childOrder;
    // The top-level windows whose shape changes the server reports (while the stack is watched).
    QSet<xcb_window_t> shapesWatched;
    // The bounding shapes of watched windows as last read, relative to the window's origin inside
    // its border, with the window's size then (a window without a shape of its own is its
    // rectangle, whatever size it takes): kept until the server reports a change of shape, so that
    // a picture asks for none of the shapes of the windows on it (a moving loupe's picture would
    // otherwise wait for the answers of the loupe and of the halo each time).
    struct KnownShape {
        QSize size;
        QRegion region;
    };
    std::unordered_map<xcb_window_t, KnownShape> knownShapes;
    // The watched window's shape as kept, placed at `window`'s origin; none when not kept.
    std::optional<QRegion> knownShapeOf(const StackedWindow& window) const;
    // Pictures taken again at once because a window moved while they were read (see compose).
    int retakes = 0;
    // Without a watched stack, the root's children are watched for the span of each read of the
    // screen only (see beginReadWatch).
    bool readWatched = false;
    // Whether the last picture had places beneath our windows where the desktop was never seen.
    bool madeUpDesktop = false;
    // Whether a compositing manager runs, as last asked (see compositingManagerRunning).
    // How many changes to the windows the server has reported so far: a picture read while one
    // came in may show a window where the list it was cut by still said another place.
    quint64 windowChanges = 0;
    std::optional<bool> compositingManager;
    quint64 compositingManagerAskedAt = 0;
    xcb_atom_t atomCompositingManager = XCB_ATOM_NONE;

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
            case XCB_CONFIGURE_NOTIFY: {
                // Moves and restacks (our loupe and halo move with the pointer) are followed in
                // the kept list; anything else reads it again.
                const auto& configure = *reinterpret_cast<const xcb_configure_notify_event_t*>(event);
                if (configure.window == root) {
                    followConfigure(configure);
                    break;
                }
                ++windowChanges;
                ++placedChanges;
                const int border = configure.border_width;
                const QRect after(configure.x, configure.y, configure.width + 2 * border, configure.height + 2 * border);
                // A restack alone changes which window shows where windows overlap, not where the
                // desktop lies bare.
                const std::optional<QRect> before = lastPlaceOf(configure.window);
                if (before != after && !unshownWindows.contains(configure.window))
                    changedPlace(before ? *before | after : after);
                lastPlaces[configure.window] = after;
                if (!followConfigure(configure))
                    stackChanged = true;
                break;
            }
            case XCB_CREATE_NOTIFY: {
                // Not shown yet: only where it lies is worth keeping.
                const auto& create = *reinterpret_cast<const xcb_create_notify_event_t*>(event);
                ++windowChanges;
                ++placedChanges;
                stackChanged = true;
                if (create.parent == root) {
                    unshownWindows.insert(create.window);
                    const int border = create.border_width;
                    lastPlaces[create.window]
                        = QRect(create.x, create.y, create.width + 2 * border, create.height + 2 * border);
                }
                break;
            }
            case XCB_DESTROY_NOTIFY:
                // Unmapped first, if it was shown.
                ++windowChanges;
                ++placedChanges;
                stackChanged = true;
                lastPlaces.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
                unshownWindows.remove(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
                knownShapes.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
                break;
            case XCB_UNMAP_NOTIFY:
            case XCB_MAP_NOTIFY: {
                // The place it left, or the place it came to; a window never placed is asked where
                // it lies at the next look.
                const xcb_window_t window = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                    ? reinterpret_cast<const xcb_map_notify_event_t*>(event)->window
                    : reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
                ++windowChanges;
                ++placedChanges;
                stackChanged = true;
                changedWindow(window);
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                    unshownWindows.remove(window);
                else
                    unshownWindows.insert(window);
                break;
            }
            case XCB_REPARENT_NOTIFY:
            case XCB_GRAVITY_NOTIFY:
            case XCB_CIRCULATE_NOTIFY:
                ++windowChanges;
                stackChanged = true;
                break;
            default:
                break;
            }
            // A window's shape changed: a picture read meanwhile may show it outside the shape it
            // was cut by.
            if (shape && (event->response_type & 0x7f) == shapeEventBase + XCB_SHAPE_NOTIFY) {
                ++windowChanges;
                ++placedChanges;
                const xcb_window_t reshaped = reinterpret_cast<const xcb_shape_notify_event_t*>(event)->affected_window;
                changedWindow(reshaped);
                knownShapes.erase(reshaped);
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

    // Where a top-level window last lay, as the server last reported it or the kept list has it.
    std::optional<QRect> lastPlaceOf(xcb_window_t window) const
    {
        if (const auto it = lastPlaces.find(window); it != lastPlaces.end())
            return it->second;
        if (stack) {
            for (const StackedWindow& shown : *stack) {
                if (shown.id == window)
                    return shown.rect;
            }
        }
        return std::nullopt;
    }
    // Places changed within a few milliseconds of each other count as one rectangle around them
    // all, heard at the latest one: a window moved thousands of times a second costs a few
    // rectangles, not a region of thousands.
    void changedPlace(const QRect& place)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!movedPlaces.empty() && now - movedPlaces.back().first < movedPlaceSlot) {
            movedPlaces.back().bounds |= place;
            movedPlaces.back().seen = now;
            return;
        }
        // In the order heard: the old ones are at the front.
        while (!movedPlaces.empty() && now - movedPlaces.front().seen > ownPlaceLinger)
            movedPlaces.erase(movedPlaces.begin());
        movedPlaces.push_back({ place, now, now });
    }
    void changedWindow(xcb_window_t window)
    {
        if (const std::optional<QRect> place = lastPlaceOf(window))
            changedPlace(*place);
        else if (windowsToPlace.size() < 64)
            windowsToPlace.push_back(window);
        else
            ++unplacedChanges;
    }

    // A picture read while a window moved teaches nothing about the desktop. Asking after the read
    // where each window lies misses one that moved away during the read and came back (a loupe
    // wiggled about one spot) and one that came and went: only the server's reports of the
    // changes tell. A composer that does not watch the stack all along (single pictures, a
    // recording) watches the root's children from here to endReadWatch: two requests with no
    // answer awaited, and no reports piling up between its pictures. True when this call started
    // it (false while the stack is watched, or the watch already runs). Reports that come in
    // before the first answer to a later request are from before the watch, or of changes made
    // before that request reached the server: drainEvents() then counts them before the read.
    bool beginReadWatch()
    {
        if (watchesStack || readWatched)
            return false;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        readWatched = true;
        return true;
    }
    void endReadWatch()
    {
        if (!readWatched)
            return;
        const uint32_t none = 0;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &none);
        readWatched = false;
        // Windows whose place was unknown when they changed: the next look's list places them.
        windowsToPlace.clear();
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

    // A picture from the pool that holds at least `size` (the smallest such), else a new one of
    // that size: a look at the desktop is a different size each time (the part the loupe swept
    // lately), and fits in the picture of the first look, at the whole screen.
    QImage takeRoom(const QSize& size)
    {
        auto best = imagePool.end();
        for (auto it = imagePool.begin(); it != imagePool.end(); ++it) {
            if (!it->isDetached() || it->width() < size.width() || it->height() < size.height())
                continue;
            if (best == imagePool.end() || qint64(it->width()) * it->height() < qint64(best->width()) * best->height())
                best = it;
        }
        if (best == imagePool.end())
            return QImage(size, QImage::Format_RGB32);
        QImage image = std::move(*best);
        imagePool.erase(best);
        return image;
    }

    // Kept for reuse once the receiver lets go of it. A full pool lets go of its oldest picture of
    // the same size first: a loupe's stream keeps small frames coming, and its occasional look at
    // the whole screen would otherwise find its large picture pushed out by them every time and
    // take fresh memory for it (pages the system has to find and clear, each time).
    void keepImage(const QImage& image)
    {
        if (imagePool.size() >= imagePoolLimit) {
            const auto same = std::find_if(imagePool.begin(), imagePool.end(),
                [&](const QImage& kept) { return kept.size() == image.size(); });
            imagePool.erase(same != imagePool.end() ? same : imagePool.begin());
        }
        imagePool.push_back(image);
    }

    // Keeps what is known about a window that is still there.
    void touch(xcb_window_t window)
    {
        const auto it = ownership.find(window);
        if (it != ownership.end())
            it->second.seen = frameNumber;
    }

    // The top-level windows bottom to top. `rootPixmapAsked`: the request for the wallpaper
    // pixmap already sent (with others, so that their answers share one wait).
    std::optional<std::vector<StackedWindow>> stackedWindows(
        std::optional<xcb_get_property_cookie_t> rootPixmapAsked = std::nullopt);
    xcb_get_property_cookie_t askRootPixmap();
    // Applies a reported configure of a top-level window (or of the root) to the kept list;
    // false when the list cannot follow it and must be read again.
    bool followConfigure(const xcb_configure_notify_event_t& event);
    // The root's children, bottom to top, that show (`sent`: the tree request already made).
    std::optional<std::vector<StackedWindow>> readStack(std::optional<xcb_query_tree_cookie_t> sent = std::nullopt);
    // Whether the server reported a change to the windows since windowChanges was `changesBefore`
    // (the root's children are watched all along, or for the span of the read: see
    // beginReadWatch).
    bool windowsMovedSince(quint64 changesBefore);
    // Shape requests already sent, by window (see shapesOf).
    using ShapeQuestions = std::unordered_map<xcb_window_t, xcb_shape_get_rectangles_cookie_t>;
    // `asked`: requests sent ahead for some of the windows; those used are taken out of it.
    std::vector<QRegion> shapesOf(const std::vector<const StackedWindow*>& windows, ShapeQuestions* asked = nullptr);
    // Sends the shape requests of the kept list's windows that lie in `area`, so that they share
    // the wait for the picture's first answer; nothing without a kept list.
    ShapeQuestions askShapesAhead(const QRect& area);
    // Drops the answers to requests sent ahead that nobody used.
    void forgetShapeQuestions(ShapeQuestions& asked);
    void updateRootPixmap(xcb_get_property_cookie_t cookie);
    const Ownership& ownershipOf(const StackedWindow& window);
    // One of our windows that the filter leaves out of the picture. `pointerWindows`: those that
    // show the pointer (read only for a filter that leaves out those alone); `lessonTools`: the
    // lesson tools' windows (read only for a filter that keeps them, or with `keptByRecording`);
    // `keptByRecording`: while a recording keeps the lesson tools alone of our windows, the others
    // it keeps (a filter that leaves out the pointer's windows alone then leaves out what the
    // recording does too).
    bool isLeftOut(const StackedWindow& window, const QSet<quint32>& registered, const QSet<quint32>& pointerWindows,
        const QSet<quint32>& lessonTools, const std::optional<QSet<quint32>>& keptByRecording,
        const DisplayFrameSource::Filter& filter);
    // Where a translucent window paints (alpha above 0) within `within`, from its own pixmap, in
    // root coordinates.
    QRegion paintedRegion(const StackedWindow& window, const QRect& within);
    // Asked of the server at most once every 30 pictures of a stream (and after every change of
    // the window list: a compositing manager coming or going makes and drops windows).
    bool compositingManagerRunning();
    // The root window's own background (a colour or tile set on the root, no wallpaper pixmap)
    // under `region` (root coordinates), read into the picture; gives back what could not be
    // read. A child of the root that takes its background from the root (ParentRelative) is
    // mapped beneath every other window for the moment of the read: the server paints its
    // off-screen pixmap with the root's background, which is what the screen shows where no
    // window lies. Only without a compositing manager: one paints the root itself.
    QRegion readRootBackground(X11Capture::PixelReader& reader, const QRegion& region, const QPoint& pictureOrigin);
    xcb_window_t backgroundProbe = 0;
    xcb_window_t findClient(xcb_window_t frame);
    bool hasWmState(xcb_window_t window);
    qint64 windowPid(xcb_window_t window);
};
