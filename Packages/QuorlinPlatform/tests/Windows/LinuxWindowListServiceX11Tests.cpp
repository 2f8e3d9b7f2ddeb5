#include <QuorlinPlatform/Windows/LinuxWindowListService.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A top-level window of another X client (a connection of its own, no _NET_WM_PID), as another
// application's window looks to the service.
class ForeignWindow {
public:
    ForeignWindow(const QRect& rect, const QByteArray& instanceAndClass, const QByteArray& title,
        const char* windowType = nullptr)
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const std::uint32_t values[] = { screen->white_pixel };
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, std::int16_t(rect.x()),
            std::int16_t(rect.y()), std::uint16_t(rect.width()), std::uint16_t(rect.height()), 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
            std::uint32_t(instanceAndClass.size()), instanceAndClass.constData());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
            std::uint32_t(title.size()), title.constData());
        // Program-specified position, so that the manager leaves the window where it was put.
        std::uint32_t hints[18] = {};
        hints[0] = 1 | 4; // USPosition | PPosition
        hints[1] = std::uint32_t(rect.x());
        hints[2] = std::uint32_t(rect.y());
        xcb_change_property(
            c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        if (windowType) {
            const xcb_atom_t type = atom(windowType);
            xcb_change_property(
                c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
        }
        xcb_map_window(c_, window_);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~ForeignWindow()
    {
        if (!c_)
            return;
        // The server hands this connection's ids to the next one, whose first window then has this
        // window's id: the manager must have let this window go by then, or it takes the new
        // window for this one and gives it this one's place and size.
        if (isValid()) {
            xcb_destroy_window(c_, window_);
            QuorlinTest::waitUntil([this] { return !isManaged(); });
        }
        xcb_disconnect(c_);
    }
    bool isValid() const { return c_ && !xcb_connection_has_error(c_) && window_ != 0; }
    quint32 id() const { return window_; }

    // The client area in root coordinates, as the server places it now.
    QRect clientRect() const
    {
        auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr);
        auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        auto* translated
            = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window_, screen->root, 0, 0), nullptr);
        QRect rect;
        if (geometry && translated)
            rect = QRect(translated->dst_x, translated->dst_y, geometry->width, geometry->height);
        std::free(geometry);
        std::free(translated);
        return rect;
    }

private:
    // Whether the window manager lists the window among its clients.
    bool isManaged()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (!reply)
            return false;
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_window_t));
        const bool listed = std::find(ids, ids + count, window_) != ids + count;
        std::free(reply);
        return listed;
    }

    xcb_atom_t atom(const char* name)
    {
        auto* reply
            = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
};

std::optional<DesktopWindowInfo> findWindow(WindowListService& service, quint32 id)
{
    for (const DesktopWindowInfo& window : service.windowsFrontToBack()) {
        if (window.id == id)
            return window;
    }
    return std::nullopt;
}

// Waits (for window-manager events, up to 30 s) until the window is listed or, with `listed`
// false, no longer listed.
bool waitForWindow(WindowListService& service, quint32 id, bool listed)
{
    return QuorlinTest::waitUntil([&] { return findWindow(service, id).has_value() == listed; });
}

} // namespace

TEST(LinuxWindowListServiceX11, ListsAnotherClientsWindowWithFrameClassAndTitle)
{
    QUORLIN_REQUIRE_X11();
    LinuxWindowListService service;
    ForeignWindow window(QRect(300, 200, 320, 240), QByteArray("fixture\0FixtureApp\0", 19), "Fixture Title");
    ASSERT_TRUE(window.isValid());

    ASSERT_TRUE(waitForWindow(service, window.id(), true));
    const DesktopWindowInfo info = *findWindow(service, window.id());
    EXPECT_EQ(info.applicationName, QStringLiteral("FixtureApp"));
    EXPECT_EQ(info.title, QStringLiteral("Fixture Title"));
    EXPECT_EQ(info.displayName(), QStringLiteral("FixtureApp"));
    EXPECT_EQ(info.processId, -1);
    EXPECT_TRUE(info.normalLayer);
    // The frame holds the client area (plus whatever border and title bar the manager drew).
    const QRect client = window.clientRect();
    EXPECT_EQ(client.size(), QSize(320, 240));
    EXPECT_TRUE(info.frame.contains(client)) << info.frame.x() << "," << info.frame.y();
}

TEST(LinuxWindowListServiceX11, NewestWindowIsFrontMostAndActive)
{
    QUORLIN_REQUIRE_X11();
    LinuxWindowListService service;
    ForeignWindow back(QRect(100, 100, 200, 200), QByteArray("back\0BackApp\0", 13), "Back");
    ASSERT_TRUE(back.isValid());
    ASSERT_TRUE(waitForWindow(service, back.id(), true));
    ForeignWindow front(QRect(150, 150, 200, 200), QByteArray("front\0FrontApp\0", 15), "Front");
    ASSERT_TRUE(front.isValid());
    ASSERT_TRUE(waitForWindow(service, front.id(), true));

    QList<quint32> order;
    for (const DesktopWindowInfo& window : service.windowsFrontToBack()) {
        if (window.id == back.id() || window.id == front.id())
            order.append(window.id);
    }
    EXPECT_EQ(order, (QList<quint32> { front.id(), back.id() }));

    // The window manager focuses a newly mapped window.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const auto active = service.activeWindow();
        return active && active->id == front.id();
    }));
    EXPECT_EQ(service.activeWindow()->applicationName, QStringLiteral("FrontApp"));
}

TEST(LinuxWindowListServiceX11, ToolBarWindowIsNotOnTheNormalLayer)
{
    QUORLIN_REQUIRE_X11();
    LinuxWindowListService service;
    ForeignWindow toolbar(
        QRect(0, 500, 400, 60), QByteArray("bar\0BarApp\0", 11), "Bar", "_NET_WM_WINDOW_TYPE_TOOLBAR");
    ASSERT_TRUE(toolbar.isValid());
    ASSERT_TRUE(waitForWindow(service, toolbar.id(), true));
    EXPECT_FALSE(findWindow(service, toolbar.id())->normalLayer);
}

TEST(LinuxWindowListServiceX11, ClosedWindowLeavesTheList)
{
    QUORLIN_REQUIRE_X11();
    LinuxWindowListService service;
    quint32 id = 0;
    {
        ForeignWindow window(QRect(400, 300, 200, 150), QByteArray("gone\0GoneApp\0", 13), "Gone");
        ASSERT_TRUE(window.isValid());
        id = window.id();
        ASSERT_TRUE(waitForWindow(service, id, true));
    }
    EXPECT_TRUE(waitForWindow(service, id, false));
}
