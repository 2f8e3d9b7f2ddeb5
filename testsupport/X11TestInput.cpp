#include "X11TestInput.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace X11Test {

namespace {
using Clock = std::chrono::steady_clock;

struct Sender {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;

    Sender()
    {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~Sender()
    {
        if (connection) {
            // A round trip: the server has handled every request before the connection goes.
            free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            xcb_disconnect(connection);
        }
    }
    bool ok() const { return connection && !xcb_connection_has_error(connection); }
    void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0)
    {
        xcb_test_fake_input(
            connection, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? XCB_NONE : root, x, y, 0);
    }
    // Sends what is queued and waits until the server has handled it.
    void sync() { free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }
    // The event now, then a pause before the next one.
    void fakeThenPause(uint8_t type, uint8_t detail, std::chrono::milliseconds pause)
    {
        fake(type, detail);
        sync();
        std::this_thread::sleep_for(pause);
    }
};
} // namespace

bool sendKeyCombination(const QList<int>& modifierKeycodes, int keycode)
{
    Sender sender;
    if (!sender.ok())
        return false;
    for (int modifier : modifierKeycodes)
        sender.fake(XCB_KEY_PRESS, static_cast<uint8_t>(modifier));
    sender.fake(XCB_KEY_PRESS, static_cast<uint8_t>(keycode));
    sender.fake(XCB_KEY_RELEASE, static_cast<uint8_t>(keycode));
    for (auto it = modifierKeycodes.crbegin(); it != modifierKeycodes.crend(); ++it)
        sender.fake(XCB_KEY_RELEASE, static_cast<uint8_t>(*it));
    return true;
}

bool typeKeyCombination(const QList<int>& modifierKeycodes, int keycode, std::chrono::milliseconds hold)
{
    Sender sender;
    if (!sender.ok())
        return false;
    constexpr std::chrono::milliseconds between(25);
    for (int modifier : modifierKeycodes)
        sender.fakeThenPause(XCB_KEY_PRESS, static_cast<uint8_t>(modifier), between);
    sender.fakeThenPause(XCB_KEY_PRESS, static_cast<uint8_t>(keycode), hold);
    sender.fakeThenPause(XCB_KEY_RELEASE, static_cast<uint8_t>(keycode), between);
    for (auto it = modifierKeycodes.crbegin(); it != modifierKeycodes.crend(); ++it)
        sender.fakeThenPause(XCB_KEY_RELEASE, static_cast<uint8_t>(*it), between);
    return true;
}

QRgb screenPixel(const QPoint& global)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    const QImage image
        = screen->grabWindow(0, global.x(), global.y(), 1, 1).toImage().convertToFormat(QImage::Format_RGB32);
    return image.isNull() ? 0 : image.pixel(0, 0) & 0xFFFFFF;
}

bool colourNear(QRgb pixel, const QColor& colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) < tolerance && std::abs(qGreen(pixel) - colour.green()) < tolerance
        && std::abs(qBlue(pixel) - colour.blue()) < tolerance;
}

quint32 windowPixel(quint32 window, const QPoint& point)
{
    Sender sender;
    if (!sender.ok())
        return 0xdeadbeef;
    xcb_connection_t* c = sender.connection;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
        xcb_get_image_reply(c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(point.x()), int16_t(point.y()), 1, 1, ~0u),
            nullptr),
        &free);
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return 0xdeadbeef;
    quint32 pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), sizeof pixel);
    return pixel & 0xffffffu;
}

QPoint windowOrigin(quint32 window)
{
    Sender sender;
    if (!sender.ok())
        return QPoint(-1, -1);
    xcb_connection_t* c = sender.connection;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, sender.root, 0, 0), nullptr), &free);
    return origin ? QPoint(origin->dst_x, origin->dst_y) : QPoint(-1, -1);
}

void makeClickThrough(QWindow& window, const QRect& geometry)
{
    window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowTransparentForInput
        | Qt::WindowDoesNotAcceptFocus);
    window.setGeometry(geometry);
}

QList<ShownWindow> shownWindowsOfThisProcess(const QRect& area)
{
    QList<ShownWindow> shown;
    Sender sender;
    if (!sender.ok())
        return shown;
    xcb_connection_t* c = sender.connection;
    const auto atom = [c](const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr), &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    const auto isOurs = [&](xcb_window_t window) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> pid(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
            &free);
        return pid && xcb_get_property_value_length(pid.get()) == 4
            && *static_cast<const uint32_t*>(xcb_get_property_value(pid.get())) == uint32_t(getpid());
    };
    const auto children = [c](xcb_window_t window) {
        QList<xcb_window_t> list;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &free);
        if (!tree)
            return list;
        const xcb_window_t* ids = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            list.append(ids[i]);
        return list;
    };
    const auto title = [c](xcb_window_t window) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> name(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr),
            &free);
        if (!name || xcb_get_property_value_length(name.get()) <= 0)
            return QString();
        return QString::fromUtf8(
            static_cast<const char*>(xcb_get_property_value(name.get())), xcb_get_property_value_length(name.get()));
    };
    for (const xcb_window_t window : children(sender.root)) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        // Our own window, or a frame of the window manager around one of ours.
        xcb_window_t owner = isOurs(window) ? window : XCB_NONE;
        if (owner == XCB_NONE) {
            for (const xcb_window_t child : children(window)) {
                if (isOurs(child)) {
                    owner = child;
                    break;
                }
            }
        }
        if (owner == XCB_NONE)
            continue;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &free);
        if (!geometry)
            continue;
        const QRect place(geometry->x, geometry->y, geometry->width, geometry->height);
        if (!place.intersects(area))
            continue;
        shown.append(ShownWindow { owner, place, title(owner) });
    }
    return shown;
}

bool focusedWindowTitleContains(const QString& text)
{
    Sender sender;
    if (!sender.ok())
        return false;
    xcb_connection_t* c = sender.connection;
    const auto atom = [c](const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr), &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t netName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&free)> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &free);
    xcb_window_t window = focus ? focus->focus : xcb_window_t(XCB_NONE);
    // Up the tree to the root: the focus may sit on a child of the titled window.
    for (int depth = 0;
         depth < 16 && window != XCB_NONE && window != sender.root && window != XCB_INPUT_FOCUS_POINTER_ROOT; ++depth) {
        for (const auto& [property, type] :
            { std::pair(netName, utf8), std::pair(xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)) }) {
            std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> title(
                xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr), &free);
            if (title && xcb_get_property_value_length(title.get()) > 0) {
                const QString name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(title.get())),
                    xcb_get_property_value_length(title.get()));
                if (name.contains(text))
                    return true;
            }
        }
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &free);
        window = tree ? tree->parent : xcb_window_t(XCB_NONE);
    }
    return false;
}

bool pressKey(int keycode)
{
    Sender sender;
    if (!sender.ok())
        return false;
    sender.fake(XCB_KEY_PRESS, static_cast<uint8_t>(keycode));
    return true;
}

bool releaseKey(int keycode)
{
    Sender sender;
    if (!sender.ok())
        return false;
    sender.fake(XCB_KEY_RELEASE, static_cast<uint8_t>(keycode));
    return true;
}

bool movePointerBy(int dx, int dy)
{
    Sender sender;
    if (!sender.ok())
        return false;
    // detail 1: relative motion.
    sender.fake(XCB_MOTION_NOTIFY, 1, static_cast<int16_t>(dx), static_cast<int16_t>(dy));
    return true;
}

bool movePointerTo(int x, int y)
{
    Sender sender;
    if (!sender.ok())
        return false;
    xcb_test_fake_input(sender.connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, sender.root, static_cast<int16_t>(x),
        static_cast<int16_t>(y), 0);
    return true;
}

bool clickButton(int button)
{
    Sender sender;
    if (!sender.ok())
        return false;
    sender.fake(XCB_BUTTON_PRESS, static_cast<uint8_t>(button));
    sender.fake(XCB_BUTTON_RELEASE, static_cast<uint8_t>(button));
    return true;
}

bool pressButton(int button)
{
    Sender sender;
    if (!sender.ok())
        return false;
    sender.fake(XCB_BUTTON_PRESS, static_cast<uint8_t>(button));
    return true;
}

bool releaseButton(int button)
{
    Sender sender;
    if (!sender.ok())
        return false;
    sender.fake(XCB_BUTTON_RELEASE, static_cast<uint8_t>(button));
    return true;
}

QStringList releaseHeldInput()
{
    Sender sender;
    if (!sender.ok())
        return {};
    QStringList released;
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&free)> pointer(
        xcb_query_pointer_reply(sender.connection, xcb_query_pointer(sender.connection, sender.root), nullptr), &free);
    if (pointer) {
        for (int button = 1; button <= 5; ++button) {
            if (pointer->mask & (XCB_BUTTON_MASK_1 << (button - 1))) {
                sender.fake(XCB_BUTTON_RELEASE, static_cast<uint8_t>(button));
                released << QStringLiteral("button %1").arg(button);
            }
        }
    }
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&free)> keymap(
        xcb_query_keymap_reply(sender.connection, xcb_query_keymap(sender.connection), nullptr), &free);
    if (keymap) {
        for (int keycode = 8; keycode < 256; ++keycode) {
            if (keymap->keys[keycode / 8] & (1 << (keycode % 8))) {
                sender.fake(XCB_KEY_RELEASE, static_cast<uint8_t>(keycode));
                released << QStringLiteral("key %1").arg(keycode);
            }
        }
    }
    sender.sync();
    return released;
}

struct ProbeWindow::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
};

namespace {
// The next event of the connection within the deadline, or null.
xcb_generic_event_t* waitForEvent(xcb_connection_t* connection, Clock::time_point deadline)
{
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            return event;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(connection))
            return nullptr;
        pollfd fd { xcb_get_file_descriptor(connection), POLLIN, 0 };
        ::poll(&fd, 1, static_cast<int>(left));
    }
}
} // namespace

ProbeWindow::ProbeWindow()
    : m_connection(new Connection)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    m_connection->connection = c;
    if (xcb_connection_has_error(c))
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    m_connection->window = xcb_generate_id(c);
    const uint32_t values[] = { screen->white_pixel,
        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY
            | XCB_EVENT_MASK_FOCUS_CHANGE };
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_connection->window, screen->root, 100, 100, 200, 150, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, m_connection->window);
    xcb_flush(c);

    const auto deadline = Clock::now() + std::chrono::milliseconds(QuorlinTest::loadedMachineCeilingMs);
    bool mapped = false;
    while (!mapped) {
        xcb_generic_event_t* event = waitForEvent(c, deadline);
        if (!event)
            return;
        mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        free(event);
    }
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, m_connection->window, XCB_CURRENT_TIME);
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    m_ready = focus && focus->focus == m_connection->window;
}

ProbeWindow::~ProbeWindow()
{
    if (m_connection->connection)
        xcb_disconnect(m_connection->connection);
    delete m_connection;
}

std::optional<int> ProbeWindow::nextKeyPress(std::chrono::milliseconds timeout)
{
    return nextEvent(XCB_KEY_PRESS, timeout);
}

std::optional<int> ProbeWindow::nextButtonPress(std::chrono::milliseconds timeout)
{
    return nextEvent(XCB_BUTTON_PRESS, timeout);
}

std::optional<int> ProbeWindow::nextEvent(int responseType, std::chrono::milliseconds timeout)
{
    // Key and button events share their layout up to the detail byte.
    xcb_connection_t* c = m_connection->connection;
    const auto deadline = Clock::now() + timeout;
    while (xcb_generic_event_t* event = waitForEvent(c, deadline)) {
        const bool wanted = (event->response_type & 0x7f) == responseType;
        const int detail = wanted ? reinterpret_cast<xcb_key_press_event_t*>(event)->detail : 0;
        free(event);
        if (wanted)
            return detail;
    }
    return std::nullopt;
}

QPoint ProbeWindow::centreOnRoot() const
{
    xcb_connection_t* c = m_connection->connection;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, m_connection->window, root, 100, 75), nullptr),
        &std::free);
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
}

bool ProbeWindow::hasFocus() const
{
    xcb_connection_t* c = m_connection->connection;
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return focus && focus->focus == m_connection->window;
}

KeyGrabHolder::KeyGrabHolder(int keycode, int modifierMask)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    m_connection = connection;
    if (xcb_connection_has_error(connection))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    xcb_generic_error_t* error = xcb_request_check(connection,
        xcb_grab_key_checked(connection, 0, screen->root, static_cast<uint16_t>(modifierMask),
            static_cast<xcb_keycode_t>(keycode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    m_held = error == nullptr;
    std::free(error);
}

KeyGrabHolder::~KeyGrabHolder()
{
    if (m_connection)
        xcb_disconnect(static_cast<xcb_connection_t*>(m_connection));
}

} // namespace X11Test
