#include "Input/LinuxPointerInjector.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace {

struct Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;

    Connection()
    {
        int screenNumber = 0;
        c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            c = nullptr;
            return;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem > 0)
            root = screens.data->root;
    }
    ~Connection()
    {
        if (!c)
            return;
        // A round trip: every request sent before has been processed by the server.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool hasXTest() const
    {
        if (!c || root == XCB_WINDOW_NONE)
            return false;
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_test_id);
        return extension && extension->present;
    }
};

} // namespace

bool LinuxPointerInjector::isAvailable()
{
    Connection connection;
    return connection.hasXTest();
}

void LinuxPointerInjector::warpPointer(const QPoint& nativePosition)
{
    Connection connection;
    if (!connection.c || connection.root == XCB_WINDOW_NONE)
        return;
    xcb_warp_pointer(connection.c, XCB_WINDOW_NONE, connection.root, 0, 0, 0, 0, int16_t(nativePosition.x()),
        int16_t(nativePosition.y()));
}

void LinuxPointerInjector::scrollNotches(int notches)
{
    Connection connection;
    if (notches == 0 || !connection.hasXTest())
        return;
    const uint8_t button = notches > 0 ? 5 : 4;
    const int count = std::abs(notches);
    for (int i = 0; i < count; ++i) {
        xcb_test_fake_input(connection.c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(connection.c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    }
}
