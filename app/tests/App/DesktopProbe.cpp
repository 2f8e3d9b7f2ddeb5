#include "DesktopProbe.h"

#include <QuorlinApp/Controller/HotkeyDispatcher.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <QuorlinPlatform/Capture/X11PixelReader.h>

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

template <typename T> struct FreeReply {
    void operator()(T* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply<T>>;

// A window id as xdotool takes it: decimal, or hexadecimal with "0x".
std::optional<xcb_window_t> windowId(const QString& text)
{
    bool ok = false;
    const uint id = text.trimmed().toUInt(&ok, 0);
    return ok && id != 0 ? std::optional<xcb_window_t>(id) : std::nullopt;
}

} // namespace

class DesktopProbe::Connection {
public:
    explicit Connection(const QByteArray& display)
    {
        int screenNumber = 0;
        connection_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem > 0)
            screen_ = screens.data;
        utf8String_ = atom("UTF8_STRING");
        netWmName_ = atom("_NET_WM_NAME");
        netWmPid_ = atom("_NET_WM_PID");
    }
    ~Connection()
    {
        pictures_.clear();
        segment_.reset();
        xcb_disconnect(connection_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isUsable() const { return screen_ != nullptr && !xcb_connection_has_error(connection_); }
    // A picture of the screen's size to read it into: one of the last few, once its taker let go of
    // it. A sanitized program takes each large block fresh from the system (about 30 ms of processor
    // time for the pages of one picture of the screen here), and a wait polls the screen many times.
    // Written through the reference while the connection alone holds it (no copy), then handed out.
    QImage& takePicture(const QSize& size)
    {
        for (QImage& kept : pictures_) {
            if (kept.size() == size && kept.isDetached())
                return kept;
        }
        if (pictures_.size() >= 3)
            pictures_.erase(pictures_.begin());
        pictures_.emplace_back(size, QImage::Format_RGB32);
        return pictures_.back();
    }
    xcb_connection_t* get() const { return connection_; }
    const xcb_screen_t& screen() const { return *screen_; }
    xcb_window_t root() const { return screen_->root; }

    // What a window tells about itself, read in one batch of requests.
    struct Window {
        xcb_window_t id = XCB_NONE;
        bool viewable = false;
        // WM_NAME's strings, which xdotool's search matches by name.
        QStringList names;
        // The title as xdotool's getwindowname tells it: _NET_WM_NAME, else WM_NAME.
        QString title;
        QString windowClass;
        std::optional<quint32> pid;
    };

    // Every window under the root in the order xdotool's search lists them: a window's children
    // (from the bottom of the stack up), then the descendants of each child in turn.
    std::vector<xcb_window_t> allWindows() const
    {
        std::vector<xcb_window_t> order;
        descend(root(), order);
        return order;
    }

    std::vector<Window> describe(const std::vector<xcb_window_t>& ids) const
    {
        struct Cookies {
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_property_cookie_t wmName;
            xcb_get_property_cookie_t netWmName;
            xcb_get_property_cookie_t wmClass;
            xcb_get_property_cookie_t pid;
        };
        std::vector<Cookies> cookies;
        cookies.reserve(ids.size());
        for (const xcb_window_t id : ids) {
            cookies.push_back({ xcb_get_window_attributes(connection_, id), property(id, XCB_ATOM_WM_NAME),
                property(id, netWmName_), property(id, XCB_ATOM_WM_CLASS), property(id, netWmPid_) });
        }
        std::vector<Window> windows;
        windows.reserve(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Window window;
            window.id = ids[i];
            const Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(connection_, cookies[i].attributes, nullptr));
            window.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            const auto wmName = propertyReply(cookies[i].wmName);
            const auto netWmName = propertyReply(cookies[i].netWmName);
            const auto wmClass = propertyReply(cookies[i].wmClass);
            const auto pid = propertyReply(cookies[i].pid);
            window.names = textList(wmName);
            window.title = (netWmName ? textList(netWmName) : window.names).join(u' ');
            if (wmClass) {
                const QList<QByteArray> parts = bytes(wmClass).split('\0');
                window.windowClass = parts.size() > 1 ? QString::fromLocal8Bit(parts.at(1)) : QString();
            }
            if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4) {
                quint32 value = 0;
                std::memcpy(&value, xcb_get_property_value(pid.get()), sizeof value);
                window.pid = value;
            }
            if (attributes)
                windows.push_back(std::move(window));
        }
        return windows;
    }

    // The window's rectangle as xdotool's getwindowgeometry tells it: a child of the root at its own
    // position; a deeper window (a client in a window manager's frame) at its position within its
    // parent, taken as a point of the window itself and translated to the root. The tests' layouts
    // are measured in those coordinates (under a frame they lie off by the frame's left border and
    // title bar).
    QRect rect(xcb_window_t id) const
    {
        const auto treeCookie = xcb_query_tree(connection_, id);
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr));
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, treeCookie, nullptr));
        if (!geometry || !tree)
            return {};
        const QSize size(geometry->width, geometry->height);
        if (tree->parent == tree->root)
            return QRect(QPoint(geometry->x, geometry->y), size);
        const Reply<xcb_translate_coordinates_reply_t> translated(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, id, tree->root, geometry->x, geometry->y), nullptr));
        return translated ? QRect(QPoint(translated->dst_x, translated->dst_y), size) : QRect();
    }

    // The root's pixels from (0, 0), 32 bits each, as the server holds them, written by the server
    // into a shared segment kept for the next picture: an 8 MB picture through the socket was
    // copied four times on its way, each into fresh memory. Valid until the next call; null where
    // the server shares no memory with us (then the pixels come in a reply).
    const uint8_t* readRootShared(int width, int height)
    {
        if (!sharingPossible_)
            return nullptr;
        if (!segment_) {
            const Reply<xcb_shm_query_version_reply_t> version(
                xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr));
            segment_ = std::make_unique<X11Capture::ShmSegment>(connection_);
            sharingPossible_ = version != nullptr;
        }
        if (!sharingPossible_ || !segment_->reserve(size_t(width) * size_t(height) * 4)) {
            sharingPossible_ = false;
            return nullptr;
        }
        const Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(connection_,
            xcb_shm_get_image(connection_, root(), 0, 0, uint16_t(width), uint16_t(height), ~0u,
                XCB_IMAGE_FORMAT_Z_PIXMAP, segment_->seg(), 0),
            nullptr));
        return reply ? segment_->data() : nullptr;
    }

private:
    xcb_atom_t atom(const char* name) const
    {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_NONE);
    }

    xcb_get_property_cookie_t property(xcb_window_t id, xcb_atom_t name) const
    {
        // Titles and classes are short; 64 KiB bounds what a strange client could make us read.
        return xcb_get_property(connection_, 0, id, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384);
    }

    Reply<xcb_get_property_reply_t> propertyReply(xcb_get_property_cookie_t cookie) const
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
        if (reply && reply->type == XCB_NONE)
            reply.reset();
        return reply;
    }

    static QByteArray bytes(const Reply<xcb_get_property_reply_t>& reply)
    {
        return QByteArray(
            static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    }

    // The strings of a text property (several are separated by NULs); one empty string without a
    // name, which xdotool matches as the window's name too.
    QStringList textList(const Reply<xcb_get_property_reply_t>& reply) const
    {
        if (!reply || reply->format != 8)
            return { QString() };
        QByteArray value = bytes(reply);
        if (value.endsWith('\0'))
            value.chop(1);
        QStringList names;
        for (const QByteArray& part : value.split('\0'))
            names.append(reply->type == utf8String_ ? QString::fromUtf8(part) : QString::fromLatin1(part));
        return names;
    }

    void descend(xcb_window_t top, std::vector<xcb_window_t>& order) const
    {
        // The tree is read a level at a time, each level's requests in one batch, then put in order.
        std::map<xcb_window_t, std::vector<xcb_window_t>> children;
        std::vector<xcb_window_t> level { top };
        while (!level.empty()) {
            std::vector<xcb_query_tree_cookie_t> cookies;
            cookies.reserve(level.size());
            for (const xcb_window_t window : level)
                cookies.push_back(xcb_query_tree(connection_, window));
            std::vector<xcb_window_t> next;
            for (std::size_t i = 0; i < level.size(); ++i) {
                const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, cookies[i], nullptr));
                if (!tree)
                    continue;
                const xcb_window_t* first = xcb_query_tree_children(tree.get());
                std::vector<xcb_window_t>& below = children[level[i]];
                below.assign(first, first + xcb_query_tree_children_length(tree.get()));
                next.insert(next.end(), below.cbegin(), below.cend());
            }
            level = std::move(next);
        }
        const std::function<void(xcb_window_t)> visit = [&](xcb_window_t parent) {
            const auto found = children.find(parent);
            if (found == children.end())
                return;
            order.insert(order.end(), found->second.cbegin(), found->second.cend());
            for (const xcb_window_t child : found->second)
                visit(child);
        };
        visit(top);
    }

    xcb_connection_t* connection_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
    xcb_atom_t utf8String_ = XCB_NONE;
    xcb_atom_t netWmName_ = XCB_NONE;
    xcb_atom_t netWmPid_ = XCB_NONE;
    bool sharingPossible_ = true;
    std::unique_ptr<X11Capture::ShmSegment> segment_;
    std::vector<QImage> pictures_;
};

DesktopProbe::DesktopProbe(QProcessEnvironment environment)
    : environment_(std::move(environment))
{
}

DesktopProbe::Connection* DesktopProbe::connection() const
{
    if (!connection_ || !connection_->isUsable())
        connection_ = std::make_shared<Connection>(environment_.value(QStringLiteral("DISPLAY")).toLocal8Bit());
    return connection_->isUsable() ? connection_.get() : nullptr;
}

std::optional<QString> DesktopProbe::xdotool(const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment_);
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList DesktopProbe::visibleWindows(const QStringList& selector) const
{
    const QString kind = selector.size() == 2 ? selector.first() : QString();
    Connection* x = connection();
    if (!x || (kind != QLatin1String("--name") && kind != QLatin1String("--class") && kind != QLatin1String("--pid"))) {
        const auto output
            = xdotool(QStringList { QStringLiteral("search"), QStringLiteral("--onlyvisible") } + selector);
        return output ? output->split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }
    // xdotool's patterns are extended regular expressions with case ignored.
    const QRegularExpression pattern(selector.last(), QRegularExpression::CaseInsensitiveOption);
    bool pidIsNumber = false;
    const qint64 pid = selector.last().toLongLong(&pidIsNumber);
    QStringList found;
    for (const Connection::Window& window : x->describe(x->allWindows())) {
        if (!window.viewable)
            continue;
        bool matches = false;
        if (kind == QLatin1String("--pid"))
            matches = pidIsNumber && window.pid && qint64(*window.pid) == pid;
        else if (kind == QLatin1String("--class"))
            matches = pattern.match(window.windowClass).hasMatch();
        else
            matches = std::any_of(window.names.cbegin(), window.names.cend(),
                [&](const QString& name) { return pattern.match(name).hasMatch(); });
        if (matches)
            found.append(QString::number(window.id));
    }
    return found;
}

QRect DesktopProbe::windowRect(const QString& window) const
{
    Connection* x = connection();
    const std::optional<xcb_window_t> id = windowId(window);
    return x && id ? x->rect(*id) : QRect();
}

std::optional<QString> DesktopProbe::windowName(const QString& window) const
{
    Connection* x = connection();
    const std::optional<xcb_window_t> id = windowId(window);
    if (!x || !id)
        return std::nullopt;
    const std::vector<Connection::Window> described = x->describe({ *id });
    if (described.empty())
        return std::nullopt;
    return described.front().title;
}

std::optional<bool> DesktopProbe::isAbove(const QString& upper, const QString& lower) const
{
    Connection* x = connection();
    const std::optional<xcb_window_t> upperId = windowId(upper);
    const std::optional<xcb_window_t> lowerId = windowId(lower);
    if (!x || !upperId || !lowerId)
        return std::nullopt;
    // Each window's child of the root (the window manager's frame, or the window itself), whose
    // place among the root's children (bottom first) is the window's place in the stack.
    const auto topLevel = [&](xcb_window_t window) -> std::optional<xcb_window_t> {
        for (int depth = 0; depth < 16; ++depth) {
            const Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(x->get(), xcb_query_tree(x->get(), window), nullptr));
            if (!tree)
                return std::nullopt;
            if (tree->parent == x->root())
                return window;
            window = tree->parent;
        }
        return std::nullopt;
    };
    const std::optional<xcb_window_t> upperTop = topLevel(*upperId);
    const std::optional<xcb_window_t> lowerTop = topLevel(*lowerId);
    const Reply<xcb_query_tree_reply_t> root(xcb_query_tree_reply(x->get(), xcb_query_tree(x->get(), x->root()), nullptr));
    if (!upperTop || !lowerTop || !root)
        return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(root.get());
    const int count = xcb_query_tree_children_length(root.get());
    const auto upperAt = std::find(children, children + count, *upperTop);
    const auto lowerAt = std::find(children, children + count, *lowerTop);
    if (upperAt == children + count || lowerAt == children + count)
        return std::nullopt;
    return upperAt > lowerAt;
}

bool DesktopProbe::unmapWindow(const QString& window) const
{
    Connection* x = connection();
    const std::optional<xcb_window_t> id = windowId(window);
    if (!x || !id)
        return false;
    const xcb_void_cookie_t unmapped = xcb_unmap_window_checked(x->get(), *id);
    // A checked request answers once the server has handled it.
    const Reply<xcb_generic_error_t> error(xcb_request_check(x->get(), unmapped));
    return !error;
}

// The pointer's moves and buttons go over the probe's own connection, as xdotool sends them (a move
// to a place warps the pointer, a button and a relative move come through the test extension, as
// from a device), without starting a program for each: each start of one copied the page tables of
// this large sanitized process.
bool DesktopProbe::pointerInput(const std::function<void(xcb_connection_t*, xcb_window_t)>& send) const
{
    Connection* x = connection();
    if (!x)
        return false;
    send(x->get(), x->root());
    // Answered once the server has handled everything sent before it.
    const Reply<xcb_get_input_focus_reply_t> synced(
        xcb_get_input_focus_reply(x->get(), xcb_get_input_focus(x->get()), nullptr));
    return synced != nullptr;
}

namespace {

void warpTo(xcb_connection_t* c, xcb_window_t root, const QPoint& to)
{
    xcb_warp_pointer(c, XCB_NONE, root, 0, 0, 0, 0, int16_t(to.x()), int16_t(to.y()));
}

// `type`: XCB_BUTTON_PRESS or XCB_BUTTON_RELEASE.
void fakeButton(xcb_connection_t* c, uint8_t type, int number)
{
    xcb_test_fake_input(c, type, uint8_t(number), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// A hand's pace between the moves of a drag or a glide.
constexpr int handStepMs = 10;

} // namespace

bool DesktopProbe::click(const QPoint& point, int button) const
{
    return warp(point) && QuorlinTest::waitUntil([&] { return pointer() == point; })
        && pointerInput([&](xcb_connection_t* c, xcb_window_t) {
               fakeButton(c, XCB_BUTTON_PRESS, button);
               fakeButton(c, XCB_BUTTON_RELEASE, button);
           });
}

bool DesktopProbe::drag(const QPoint& from, const QPoint& to, int steps) const
{
    if (!pointerInput([&](xcb_connection_t* c, xcb_window_t root) {
            warpTo(c, root, from);
            fakeButton(c, XCB_BUTTON_PRESS, 1);
        }))
        return false;
    for (int step = 1; step <= steps; ++step) {
        QThread::msleep(handStepMs);
        if (!warp(from + (to - from) * step / steps))
            return false;
    }
    return pointerInput([](xcb_connection_t* c, xcb_window_t) { fakeButton(c, XCB_BUTTON_RELEASE, 1); });
}

bool DesktopProbe::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment_);
    process.start(program, arguments);
    return process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool DesktopProbe::type(const QString& keys) const
{
    const bool sent = xdotool({ QStringLiteral("keydown"), keys, QStringLiteral("sleep"), QStringLiteral("0.08"),
                                  QStringLiteral("keyup"), keys })
                          .has_value();
    QTest::qWait(220);
    return sent;
}

bool DesktopProbe::warp(const QPoint& to) const
{
    return pointerInput([&](xcb_connection_t* c, xcb_window_t root) { warpTo(c, root, to); });
}

bool DesktopProbe::glide(const QPoint& step, int steps, bool held) const
{
    const auto holdButton = [&](uint8_t type) {
        return !held || pointerInput([&](xcb_connection_t* c, xcb_window_t) { fakeButton(c, type, 1); });
    };
    if (!holdButton(XCB_BUTTON_PRESS))
        return false;
    for (int i = 0; i < steps; ++i) {
        // Detail 1: a relative move, which reaches listeners of raw motion as a device's does.
        if (!pointerInput([&](xcb_connection_t* c, xcb_window_t) {
                xcb_test_fake_input(
                    c, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE, int16_t(step.x()), int16_t(step.y()), 0);
            }))
            return false;
        QThread::msleep(handStepMs);
    }
    return holdButton(XCB_BUTTON_RELEASE);
}

QPoint DesktopProbe::pointer() const
{
    Connection* x = connection();
    if (!x)
        return {};
    const Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(x->get(), xcb_query_pointer(x->get(), x->root()), nullptr));
    return reply ? QPoint(reply->root_x, reply->root_y) : QPoint();
}

QImage DesktopProbe::screenshot(const QTemporaryDir& /*folder*/) const
{
    Connection* x = connection();
    if (!x)
        return {};
    // The root's current size: a change of screen size after the connection opened shows here,
    // not in the connection's set-up data.
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x->get(), xcb_get_geometry(x->get(), x->root()), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return {};
    // Read as QImage's RGB32 reads memory: 32 bits a pixel, 8 bits a channel with red highest, in the
    // byte order of this machine.
    const xcb_setup_t* setup = xcb_get_setup(x->get());
    const bool hostIsLittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != hostIsLittleEndian)
        return {};
    const uint8_t depth = x->screen().root_depth;
    if (depth != 24 && depth != 32)
        return {};
    bool thirtyTwoBits = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            thirtyTwoBits = formats.data->bits_per_pixel == 32;
    }
    bool rgbMasks = false;
    for (auto depths = xcb_screen_allowed_depths_iterator(&x->screen()); depths.rem > 0; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == x->screen().root_visual)
                rgbMasks = visuals.data->red_mask == 0xff0000 && visuals.data->green_mask == 0x00ff00
                    && visuals.data->blue_mask == 0x0000ff;
        }
    }
    if (!thirtyTwoBits || !rgbMasks)
        return {};
    const int width = geometry->width;
    const int height = geometry->height;
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    const uint8_t* data = x->readRootShared(width, height);
    Reply<xcb_get_image_reply_t> image;
    if (!data) {
        image.reset(xcb_get_image_reply(x->get(),
            xcb_get_image(x->get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x->root(), 0, 0, uint16_t(width), uint16_t(height), ~0u),
            nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < bytesPerLine * height)
            return {};
        data = xcb_get_image_data(image.get());
    }
    QImage& picture = x->takePicture(QSize(width, height));
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const auto* from = reinterpret_cast<const quint32*>(data + y * bytesPerLine);
        // The alpha byte of a depth-24 picture is whatever the server left there.
        for (int i = 0; i < width; ++i)
            line[i] = from[i] | 0xff000000u;
    }
    return picture;
}

QRect DesktopProbe::windowNamed(const QString& namePattern) const
{
    const QStringList windows = visibleWindows({ QStringLiteral("--name"), namePattern });
    return windows.size() == 1 ? windowRect(windows.first()) : QRect();
}

QRect DesktopProbe::windowNamedOver(const QString& namePattern, const QPoint& point) const
{
    for (const QString& window : visibleWindows({ QStringLiteral("--name"), namePattern })) {
        const QRect rect = windowRect(window);
        if (rect.width() > 4 && rect.contains(point))
            return rect;
    }
    return {};
}

std::string DesktopProbe::describeWindowsNamed(const QString& namePattern) const
{
    std::string all;
    for (const QString& window : visibleWindows({ QStringLiteral("--name"), namePattern })) {
        const QRect r = windowRect(window);
        all += " " + std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+"
            + std::to_string(r.y());
    }
    return all.empty() ? " none" : all;
}

QStringList DesktopProbe::appWindows(qint64 pid) const
{
    QStringList windows;
    for (const QString& window : visibleWindows({ QStringLiteral("--pid"), QString::number(pid) })) {
        const std::optional<QString> name = windowName(window);
        if (!name || name->trimmed() != QLatin1String("Quorlin Halo"))
            windows.append(window);
    }
    return windows;
}

std::optional<QRect> DesktopProbe::trayIcon(qint64 pid) const
{
    const QStringList trays = visibleWindows({ QStringLiteral("--class"), QStringLiteral("^trayer$") });
    for (const QString& window : appWindows(pid)) {
        const QRect icon = windowRect(window);
        for (const QString& tray : trays) {
            if (!icon.isEmpty() && windowRect(tray).contains(icon))
                return icon;
        }
    }
    return std::nullopt;
}

QSize DesktopProbe::displaySize() const
{
    Connection* x = connection();
    if (!x)
        return {};
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x->get(), xcb_get_geometry(x->get(), x->root()), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

std::optional<QRect> DesktopProbe::otherWindow(qint64 pid, const QRect& except) const
{
    // The live tools keep a window over the whole display (pointer overlay, drawing canvas), and
    // the halo has a small window of its own that follows the pointer: never a menu.
    const QSize display = displaySize();
    for (const QString& window : appWindows(pid)) {
        const QRect rect = windowRect(window);
        if (!rect.isEmpty() && rect != except && rect.size() != display)
            return rect;
    }
    return std::nullopt;
}

std::optional<QRect> DesktopProbe::addedWindow(qint64 pid, const QStringList& before) const
{
    const QSize display = displaySize();
    for (const QString& window : windowsAdded(before, appWindows(pid))) {
        const QRect rect = windowRect(window);
        if (!rect.isEmpty() && rect.size() != display)
            return rect;
    }
    return std::nullopt;
}
