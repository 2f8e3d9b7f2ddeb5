#include "Windows/LinuxWindowListService.h"

#include "Platform/XcbReply.h"

#include <QFile>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Property values are read up to this many 32-bit units; an icon property larger than that
// (several big icons) is read only as far as it goes.
constexpr std::uint32_t maximumPropertyUnits = 1u << 20;
// Icons wanted for an 18-point label on a display of up to two pixels a point.
constexpr int wantedIconSide = 36;
// The most windows of the stacking list looked at, front-most first.
constexpr std::size_t maximumWindows = 1024;

enum AtomIndex {
    clientListStacking,
    activeWindowAtom,
    wmPid,
    wmName,
    utf8String,
    wmWindowType,
    typeNormal,
    typeDialog,
    wmState,
    stateHidden,
    frameExtents,
    wmDesktop,
    currentDesktop,
    wmIcon,
    atomCount
};

constexpr const char* atomNames[atomCount] = {
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_FRAME_EXTENTS",
    "_NET_WM_DESKTOP",
    "_NET_CURRENT_DESKTOP",
    "_NET_WM_ICON",
};

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

} // namespace

struct LinuxWindowListService::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t atoms[atomCount] = {};

    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }

    bool open(const QByteArray& displayName)
    {
        int screenNumber = 0;
        c = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
        if (xcb_connection_has_error(c))
            return false;
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem == 0)
            return false;
        root = screens.data->root;

        xcb_intern_atom_cookie_t cookies[atomCount];
        for (int i = 0; i < atomCount; ++i)
            cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(atomNames[i])), atomNames[i]);
        for (int i = 0; i < atomCount; ++i) {
            XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
            atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        }
        return true;
    }

    bool broken() const { return !c || xcb_connection_has_error(c); }

    xcb_get_property_cookie_t ask(
        xcb_window_t window, xcb_atom_t name, xcb_atom_t type, std::uint32_t units = maximumPropertyUnits) const
    {
        return xcb_get_property(c, 0, window, name, type, 0, units);
    }

    // The reply to `ask`; none when the property is not set (or the name is unknown).
    XcbReply<xcb_get_property_reply_t> take(xcb_get_property_cookie_t cookie, xcb_atom_t name) const
    {
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
        if (name == XCB_ATOM_NONE || !reply || reply->type == XCB_ATOM_NONE)
            return {};
        return reply;
    }

    XcbReply<xcb_get_property_reply_t> property(
        xcb_window_t window, xcb_atom_t name, xcb_atom_t type, std::uint32_t units = maximumPropertyUnits) const
    {
        return take(ask(window, name, type, units), name);
    }

    // The 32-bit values of a property (CARDINAL, WINDOW, ATOM lists).
    static std::vector<std::uint32_t> cardinals(const XcbReply<xcb_get_property_reply_t>& reply)
    {
        if (!reply || reply->format != 32)
            return {};
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return std::vector<std::uint32_t>(values, values + std::max(count, 0));
    }

    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        return cardinals(property(window, name, type));
    }

    static QByteArray bytes(const XcbReply<xcb_get_property_reply_t>& reply)
    {
        if (!reply || reply->format != 8)
            return {};
        return QByteArray(
            static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    }

    // The kernel's name of a process's command (at most 15 characters, one line).
    static QString commandName(qint64 pid)
    {
        QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.read(64)).trimmed();
    }

    static QImage icon(const std::vector<std::uint32_t>& data)
    {
        // A sequence of (width, height, width × height ARGB pixels); take the smallest icon at
        // least `wantedIconSide` wide, else the largest.
        std::size_t best = data.size();
        int bestSide = 0;
        for (std::size_t at = 0; at + 2 <= data.size();) {
            const std::uint64_t width = data[at];
            const std::uint64_t height = data[at + 1];
            const std::uint64_t pixels = width * height;
            if (width == 0 || height == 0 || width > 4096 || height > 4096 || pixels > data.size() - at - 2)
                break;
            const int side = static_cast<int>(std::min(width, height));
            const bool better = best == data.size()
                || (bestSide < wantedIconSide ? side > bestSide : (side >= wantedIconSide && side < bestSide));
            if (better) {
                best = at;
                bestSide = side;
            }
            at += 2 + pixels;
        }
        if (best == data.size())
            return {};
        const int width = static_cast<int>(data[best]);
        const int height = static_cast<int>(data[best + 1]);
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = data[best + 2 + std::size_t(y) * width + x];
        }
        return image;
    }

    std::uint32_t currentWorkspace() const
    {
        const auto values = cardinals(root, atoms[currentDesktop], XCB_ATOM_CARDINAL);
        return values.empty() ? allDesktops : values.front();
    }

    // The requests about a window, sent for every window before any answer is awaited: the list
    // costs two round trips to the server (whether each is shown, then what it is) instead of a
    // dozen per window.
    struct AskedShown {
        xcb_window_t window = XCB_WINDOW_NONE;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t state;
        xcb_get_property_cookie_t desktop;
    };

    AskedShown askShown(xcb_window_t window) const
    {
        return { window, xcb_get_window_attributes(c, window), ask(window, atoms[wmState], XCB_ATOM_ATOM),
            ask(window, atoms[wmDesktop], XCB_ATOM_CARDINAL) };
    }

    // Whether the window is viewable, not hidden and on `workspace`.
    bool isShown(const AskedShown& a, std::uint32_t workspace) const
    {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, a.attributes, nullptr));
        const auto states = cardinals(take(a.state, atoms[wmState]));
        const auto desktop = cardinals(take(a.desktop, atoms[wmDesktop]));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && std::find(states.begin(), states.end(), atoms[stateHidden]) == states.end()
            && (desktop.empty() || workspace == allDesktops || desktop.front() == allDesktops
                || desktop.front() == workspace);
    }

    struct Asked {
        xcb_window_t window = XCB_WINDOW_NONE;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t translate;
        xcb_get_property_cookie_t extents;
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t wmClass;
        xcb_get_property_cookie_t netName;
        xcb_get_property_cookie_t name;
        xcb_get_property_cookie_t icon;
        xcb_get_property_cookie_t type;
    };

    Asked ask(xcb_window_t window) const
    {
        Asked a;
        a.window = window;
        a.geometry = xcb_get_geometry(c, window);
        a.translate = xcb_translate_coordinates(c, window, root, 0, 0);
        a.extents = ask(window, atoms[frameExtents], XCB_ATOM_CARDINAL);
        a.pid = ask(window, atoms[wmPid], XCB_ATOM_CARDINAL);
        a.wmClass = ask(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 4096);
        a.netName = ask(window, atoms[wmName], atoms[utf8String], 4096);
        a.name = ask(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 4096);
        a.icon = ask(window, atoms[wmIcon], XCB_ATOM_CARDINAL);
        a.type = ask(window, atoms[wmWindowType], XCB_ATOM_ATOM);
        return a;
    }

    // Collects every answer (each must be taken).
    DesktopWindowInfo describe(const Asked& a) const
    {
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, a.geometry, nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> translated(xcb_translate_coordinates_reply(c, a.translate, nullptr));
        const auto extents = cardinals(take(a.extents, atoms[frameExtents]));
        const auto pid = cardinals(take(a.pid, atoms[wmPid]));
        const QByteArray wmClass = bytes(take(a.wmClass, XCB_ATOM_WM_CLASS));
        const QByteArray netName = bytes(take(a.netName, atoms[wmName]));
        const QByteArray name = bytes(take(a.name, XCB_ATOM_WM_NAME));
        const auto iconData = cardinals(take(a.icon, atoms[wmIcon]));
        const auto types = cardinals(take(a.type, atoms[wmWindowType]));

        DesktopWindowInfo info;
        info.id = a.window;
        // The outer frame in root coordinates: the position translated to the root, grown by the
        // frame the manager drew around it.
        if (geometry && translated) {
            QRect rect(translated->dst_x, translated->dst_y, geometry->width, geometry->height);
            if (extents.size() == 4) {
                const auto clampExtent = [](std::uint32_t value) { return static_cast<int>(std::min(value, 4096u)); };
                rect.adjust(-clampExtent(extents[0]), -clampExtent(extents[2]), clampExtent(extents[1]),
                    clampExtent(extents[3]));
            }
            info.frame = rect;
        }
        if (!pid.empty())
            info.processId = pid.front();
        // WM_CLASS holds two NUL-terminated strings: the instance name and the class name.
        const QList<QByteArray> classParts = wmClass.split('\0');
        if (classParts.size() >= 2)
            info.applicationName = QString::fromLatin1(classParts.at(1));
        if (info.processId > 0)
            info.processName = commandName(info.processId);
        info.title = !netName.isEmpty() ? QString::fromUtf8(netName) : QString::fromLatin1(name);
        info.icon = icon(iconData);
        // The first type the window names is the one it prefers.
        info.normalLayer = types.empty() || types.front() == atoms[typeNormal] || types.front() == atoms[typeDialog];
        return info;
    }
};

LinuxWindowListService::LinuxWindowListService(const QByteArray& displayName)
    : displayName_(displayName)
{
}

LinuxWindowListService::~LinuxWindowListService() = default;

LinuxWindowListService::Connection* LinuxWindowListService::connection()
{
    if (connection_ && !connection_->broken())
        return connection_.get();
    connection_ = std::make_unique<Connection>();
    if (!connection_->open(displayName_)) {
        connection_.reset();
        return nullptr;
    }
    return connection_.get();
}

QList<DesktopWindowInfo> LinuxWindowListService::windowsFrontToBack()
{
    return queryWindowsFrontToBack(nullptr).value_or(QList<DesktopWindowInfo>());
}

std::optional<QList<DesktopWindowInfo>> LinuxWindowListService::queryWindowsFrontToBack(QString* failure)
{
    QMutexLocker lock(&mutex_);
    Connection* x = connection();
    if (!x) {
        if (failure)
            *failure = QStringLiteral("Cannot connect to the X display.");
        return std::nullopt;
    }
    const auto list = x->property(x->root, x->atoms[clientListStacking], XCB_ATOM_WINDOW);
    if (!list || list->format != 32) {
        if (failure)
            *failure = QStringLiteral("The window manager does not list its windows (no EWMH window manager runs).");
        return std::nullopt;
    }
    const auto* ids = static_cast<const std::uint32_t*>(xcb_get_property_value(list.get()));
    const std::vector<std::uint32_t> stacking(ids, ids + std::max(xcb_get_property_value_length(list.get()) / 4, 0));
    const std::uint32_t workspace = x->currentWorkspace();
    // The stacking list runs from the bottom to the top; the front-most windows are looked at.
    std::vector<Connection::AskedShown> askedShown;
    for (auto it = stacking.rbegin(); it != stacking.rend() && askedShown.size() < maximumWindows; ++it)
        askedShown.push_back(x->askShown(*it));
    std::vector<Connection::Asked> asked;
    for (const Connection::AskedShown& a : askedShown) {
        if (x->isShown(a, workspace))
            asked.push_back(x->ask(a.window));
    }
    QList<DesktopWindowInfo> windows;
    for (const Connection::Asked& a : asked) {
        DesktopWindowInfo info = x->describe(a);
        if (info.frame.isEmpty())
            continue;
        windows.append(std::move(info));
    }
    return windows;
}

std::optional<DesktopWindowInfo> LinuxWindowListService::activeWindow()
{
    QMutexLocker lock(&mutex_);
    Connection* x = connection();
    if (!x)
        return std::nullopt;
    const auto active = x->cardinals(x->root, x->atoms[activeWindowAtom], XCB_ATOM_WINDOW);
    if (active.empty() || active.front() == XCB_WINDOW_NONE)
        return std::nullopt;
    DesktopWindowInfo info = x->describe(x->ask(active.front()));
    // A stale id (the window is gone) leaves nothing to describe.
    if (info.frame.isEmpty() && info.applicationName.isEmpty() && info.title.isEmpty())
        return std::nullopt;
    return info;
}
