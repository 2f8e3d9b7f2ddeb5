#include "Capture/X11DamageTracker.h"

#include "Capture/X11PixelReader.h"
#include "Platform/XcbAtom.h"
#include "Platform/XcbReply.h"

#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

#include <xcb/damage.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <unordered_map>
#include <utility>
#include <vector>

struct X11DamageTracker::Impl {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_damage_damage_t damage = 0;
    // Where the drawing since the last look lay, handed over by the server at each look.
    xcb_xfixes_region_t parts = 0;
    uint8_t firstEvent = 0;

    // With our own windows left out: every other top-level window, watched by a Damage object of
    // its own (which also hears the drawing into the windows inside it).
    bool leavesOutOwn = false;
    // Only the windows that show the pointer are left out; our others are watched.
    bool leavesOutPointerOnly = false;
    struct Watched {
        xcb_damage_damage_t damage = 0;
        QRect rect; // border included, in root coordinates
        int border = 0;
        bool mapped = false;
        // Each drawing reported where it lies (our own windows, which cover whole displays).
        bool precise = false;
    };
    std::unordered_map<xcb_window_t, Watched> watched;
    // Where pictures may have changed since the last look; `everywhere` when anything may have.
    std::vector<QRect> changed;
    bool everywhere = false;
    bool shape = false;
    uint8_t shapeEventBase = 0;
    xcb_atom_t wallpaperAtoms[2] = { XCB_ATOM_NONE, XCB_ATOM_NONE };

    ~Impl()
    {
        if (!c)
            return;
        if (damage)
            xcb_damage_destroy(c, damage);
        if (parts)
            xcb_xfixes_destroy_region(c, parts);
        xcb_disconnect(c);
    }

    // Starts watching a top-level window of another program (ours are never watched). Its drawing
    // is reported once, until the report is taken (see takeDamage).
    // Whether the pictures leave the window out, so that nothing it does changes them.
    bool isLeftOut(xcb_window_t window) const
    {
        return leavesOutPointerOnly ? DisplayFrameSource::isPointerWindow(window)
                                    : DisplayFrameSource::isOwnWindow(window);
    }

    void watch(xcb_window_t window, const QRect& rect, int border, bool mapped)
    {
        if (watched.count(window) || isLeftOut(window))
            return;
        Watched entry;
        entry.damage = xcb_generate_id(c);
        entry.rect = rect;
        entry.border = border;
        entry.mapped = mapped;
        // Our stage, canvases and backdrops cover whole displays and repaint a part at a time:
        // each growth of a drawing's bounds is reported, with its place, so that a repaint far
        // from the loupe costs no picture.
        entry.precise = leavesOutPointerOnly && DisplayFrameSource::isOwnWindow(window);
        // A window gone meanwhile answers with an error, read and dropped like the events.
        xcb_damage_create(c, entry.damage, window,
            entry.precise ? XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX : XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        if (shape)
            xcb_shape_select_input(c, window, 1);
        watched.emplace(window, entry);
    }

    // `shown`: where the window was may show something else now.
    void forget(xcb_window_t window, bool destroyed, bool shown = true)
    {
        const auto it = watched.find(window);
        if (it == watched.end())
            return;
        if (it->second.mapped && shown)
            changed.push_back(it->second.rect);
        // The server drops the Damage object of a destroyed window itself.
        if (!destroyed)
            xcb_damage_destroy(c, it->second.damage);
        watched.erase(it);
    }

    // The root's children as they are now, each watched unless it is ours.
    bool watchTopLevelWindows()
    {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        std::vector<xcb_get_geometry_cookie_t> geometries;
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        geometries.reserve(size_t(count));
        attributes.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            geometries.push_back(xcb_get_geometry(c, children[i]));
            attributes.push_back(xcb_get_window_attributes(c, children[i]));
        }
        for (int i = 0; i < count; ++i) {
            XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometries[size_t(i)], nullptr));
            XcbReply<xcb_get_window_attributes_reply_t> state(
                xcb_get_window_attributes_reply(c, attributes[size_t(i)], nullptr));
            if (!geometry || !state)
                continue; // gone meanwhile
            const int border = geometry->border_width;
            watch(children[i],
                QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border), border,
                state->map_state == XCB_MAP_STATE_VIEWABLE);
        }
        return true;
    }

    // One report of the server, with our own windows left out.
    void handle(const xcb_generic_event_t* event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == firstEvent + XCB_DAMAGE_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            const auto it = watched.find(notify->drawable);
            if (it == watched.end())
                return;
            // A window that shows the pointer, made known after it was first seen.
            if (leavesOutPointerOnly && DisplayFrameSource::isPointerWindow(notify->drawable)) {
                forget(notify->drawable, false, false);
                return;
            }
            if (it->second.precise) {
                // Reported at each growth of the drawing's bounds, which the report gives.
                if (it->second.mapped) {
                    const int inset = it->second.border;
                    changed.push_back(QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height)
                                          .translated(it->second.rect.topLeft() + QPoint(inset, inset)));
                }
            } else if (it->second.mapped) {
                // The whole window: the report names only the first drawing, and what was drawn
                // after it is not reported again until the damage is emptied, here at once.
                changed.push_back(it->second.rect);
            }
            xcb_damage_subtract(c, it->second.damage, XCB_NONE, XCB_NONE);
            return;
        }
        if (shape && type == shapeEventBase + XCB_SHAPE_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_shape_notify_event_t*>(event);
            if (const auto it = watched.find(notify->affected_window); it != watched.end() && it->second.mapped)
                changed.push_back(it->second.rect);
            return;
        }
        switch (type) {
        case XCB_CREATE_NOTIFY: {
            const auto* create = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (create->parent == root) {
                const int border = create->border_width;
                watch(create->window,
                    QRect(create->x, create->y, create->width + 2 * border, create->height + 2 * border), border,
                    false);
            }
            break;
        }
        case XCB_DESTROY_NOTIFY:
            forget(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window, true);
            break;
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (const auto it = watched.find(map->window); it != watched.end()) {
                it->second.mapped = true;
                changed.push_back(it->second.rect);
            }
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            if (const auto it = watched.find(unmap->window); it != watched.end() && it->second.mapped) {
                it->second.mapped = false;
                changed.push_back(it->second.rect);
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            // Moved, resized or restacked: both places may show something else now.
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (configure->window == root) {
                everywhere = true;
                break;
            }
            const auto it = watched.find(configure->window);
            if (it == watched.end())
                break;
            // A window that shows the pointer moves with it; made known after it was first seen.
            if (leavesOutPointerOnly && DisplayFrameSource::isPointerWindow(configure->window)) {
                forget(configure->window, false, false);
                break;
            }
            const int border = configure->border_width;
            it->second.border = border;
            const QRect after(configure->x, configure->y, configure->width + 2 * border, configure->height + 2 * border);
            if (it->second.mapped) {
                changed.push_back(it->second.rect);
                changed.push_back(after);
            }
            it->second.rect = after;
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            // A window manager takes a client into its frame, or lets it go back to the root.
            const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            if (reparent->parent == root) {
                // Rare: its size is asked, and it counts once it is mapped.
                XcbReply<xcb_get_geometry_reply_t> geometry(
                    xcb_get_geometry_reply(c, xcb_get_geometry(c, reparent->window), nullptr));
                if (geometry) {
                    const int border = geometry->border_width;
                    watch(reparent->window,
                        QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border),
                        border, false);
                }
            } else
                forget(reparent->window, false);
            break;
        }
        case XCB_GRAVITY_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
            everywhere = true;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            for (const xcb_atom_t wallpaper : wallpaperAtoms) {
                if (wallpaper != XCB_ATOM_NONE && property->atom == wallpaper)
                    everywhere = true;
            }
            break;
        }
        default:
            break;
        }
    }
};

X11DamageTracker::X11DamageTracker(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

X11DamageTracker::~X11DamageTracker() = default;

std::unique_ptr<X11DamageTracker> X11DamageTracker::open(OwnWindows ownWindows)
{
    auto impl = std::make_unique<Impl>();
    impl->c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(impl->c))
        return nullptr;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(impl->c, &xcb_damage_id);
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(impl->c, &xcb_xfixes_id);
    if (!extension || !extension->present || !fixes || !fixes->present)
        return nullptr;
    // The server accepts Damage and XFixes requests only after the client said which versions it
    // speaks (regions need XFixes 2).
    const auto fixesCookie
        = xcb_xfixes_query_version(impl->c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION);
    const auto damageCookie
        = xcb_damage_query_version(impl->c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION);
    XcbReply<xcb_xfixes_query_version_reply_t> fixesVersion(xcb_xfixes_query_version_reply(impl->c, fixesCookie, nullptr));
    XcbReply<xcb_damage_query_version_reply_t> damageVersion(xcb_damage_query_version_reply(impl->c, damageCookie, nullptr));
    if (!fixesVersion || fixesVersion->major_version < 2 || !damageVersion)
        return nullptr;
    impl->firstEvent = extension->first_event;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(impl->c)).data;
    impl->root = screen->root;
    if (ownWindows == OwnWindows::leftOut || ownWindows == OwnWindows::onlyPointerWindowsLeftOut) {
        impl->leavesOutOwn = true;
        impl->leavesOutPointerOnly = ownWindows == OwnWindows::onlyPointerWindowsLeftOut;
        if (const xcb_query_extension_reply_t* shape = xcb_get_extension_data(impl->c, &xcb_shape_id);
            shape && shape->present) {
            impl->shape = true;
            impl->shapeEventBase = shape->first_event;
        }
        impl->wallpaperAtoms[0] = internAtom(impl->c, "_XROOTPMAP_ID");
        impl->wallpaperAtoms[1] = internAtom(impl->c, "ESETROOT_PMAP_ID");
        // Watching first, then reading the windows: a window that comes in between is both
        // reported and listed, and watched once.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(impl->c, impl->root, XCB_CW_EVENT_MASK, &mask);
        if (!impl->watchTopLevelWindows())
            return nullptr;
        xcb_flush(impl->c);
        return std::unique_ptr<X11DamageTracker>(new X11DamageTracker(std::move(impl)));
    }
    impl->parts = xcb_generate_id(impl->c);
    xcb_xfixes_create_region(impl->c, impl->parts, 0, nullptr);
    impl->damage = xcb_generate_id(impl->c);
    XcbReply<xcb_generic_error_t> error(xcb_request_check(impl->c,
        xcb_damage_create_checked(impl->c, impl->damage, screen->root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY)));
    if (error) {
        impl->damage = 0;
        return nullptr;
    }
    return std::unique_ptr<X11DamageTracker>(new X11DamageTracker(std::move(impl)));
}

bool X11DamageTracker::takeDamage(const QRect& area)
{
    if (xcb_connection_has_error(d->c))
        return true;
    if (d->leavesOutOwn) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(d->c)) {
            d->handle(event);
            std::free(event);
        }
        // The damage taken out above goes with the next request.
        xcb_flush(d->c);
        bool drawn = std::exchange(d->everywhere, false);
        for (const QRect& place : d->changed)
            drawn = drawn || place.intersects(area);
        d->changed.clear();
        return drawn;
    }
    // One report when the damage stops being empty; none more until it is taken below.
    bool drawn = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(d->c)) {
        drawn = drawn || (event->response_type & 0x7f) == d->firstEvent + XCB_DAMAGE_NOTIFY;
        std::free(event);
    }
    if (!drawn)
        return false;
    // Takes all that was drawn so far (also what was drawn after the report) and empties the
    // damage, so that the next drawing is reported again.
    xcb_damage_subtract(d->c, d->damage, XCB_NONE, d->parts);
    XcbReply<xcb_xfixes_fetch_region_reply_t> region(
        xcb_xfixes_fetch_region_reply(d->c, xcb_xfixes_fetch_region(d->c, d->parts), nullptr));
    if (!region)
        return true;
    const xcb_rectangle_t* rects = xcb_xfixes_fetch_region_rectangles(region.get());
    const int count = xcb_xfixes_fetch_region_rectangles_length(region.get());
    for (int i = 0; i < count; ++i) {
        if (QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height).intersects(area))
            return true;
    }
    return false;
}
