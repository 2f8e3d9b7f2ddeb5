#include "Capture/X11DamageTracker.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>

struct X11DamageTracker::Impl {
    xcb_connection_t* c = nullptr;
    xcb_damage_damage_t damage = 0;
    uint8_t firstEvent = 0;

    ~Impl()
    {
        if (!c)
            return;
        if (damage)
            xcb_damage_destroy(c, damage);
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
    if (!extension || !extension->present)
        return nullptr;
    // The server accepts Damage requests only after the client said which version it speaks.
    std::free(xcb_damage_query_version_reply(
        impl->c, xcb_damage_query_version(impl->c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    impl->firstEvent = extension->first_event;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(impl->c)).data;
    impl->damage = xcb_generate_id(impl->c);
    xcb_generic_error_t* error = xcb_request_check(impl->c,
        xcb_damage_create_checked(impl->c, impl->damage, screen->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES));
    if (error) {
        std::free(error);
        impl->damage = 0;
        return nullptr;
    }
    return std::unique_ptr<X11DamageTracker>(new X11DamageTracker(std::move(impl)));
}

bool X11DamageTracker::takeDamage(const QRect& area)
{
    if (xcb_connection_has_error(d->c))
        return true;
    bool hit = false;
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(d->c)) {
        if ((event->response_type & 0x7f) == d->firstEvent + XCB_DAMAGE_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            any = true;
            const QRect drawn(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
            hit = hit || drawn.intersects(area);
        }
        std::free(event);
    }
    if (any) {
        // Raw reports need no repair to continue; repairing keeps the server's region small.
        xcb_damage_subtract(d->c, d->damage, XCB_NONE, XCB_NONE);
        xcb_flush(d->c);
    }
    return hit;
}
