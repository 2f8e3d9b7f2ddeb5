#include "Capture/X11DamageTracker.h"

#include "Capture/X11PixelReader.h"
#include "Platform/XcbReply.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

struct X11DamageTracker::Impl {
    xcb_connection_t* c = nullptr;
    xcb_damage_damage_t damage = 0;
    // Where the drawing since the last look lay, handed over by the server at each look.
    xcb_xfixes_region_t parts = 0;
    uint8_t firstEvent = 0;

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
};

X11DamageTracker::X11DamageTracker(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

X11DamageTracker::~X11DamageTracker() = default;

std::unique_ptr<X11DamageTracker> X11DamageTracker::open()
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
