#include "Windows/X11WindowStackingService.h"

#include "Platform/QtXcbConnection.h"
#include "Platform/XcbAtom.h"
#include "Platform/XcbReply.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtMath>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t stateRemove = 0;
constexpr uint32_t stateAdd = 1;
constexpr uint32_t sourceApplication = 1;
constexpr uint32_t sourcePager = 2;
constexpr uint32_t everyDesktop = 0xFFFFFFFF;

// Atoms never change for the life of a connection; ask the server once per name.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    static std::map<std::string, xcb_atom_t> cache;
    static xcb_connection_t* cachedFor = nullptr;
    if (cachedFor != c) {
        cache.clear();
        cachedFor = c;
    }
    const auto known = cache.find(name);
    if (known != cache.end())
        return known->second;
    const xcb_atom_t value = internAtom(c, name);
    if (value != XCB_ATOM_NONE)
        cache.emplace(name, value);
    return value;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The window's ancestor that is a direct child of the root: the manager's frame for a managed
// window, the window itself for an override-redirect one.
xcb_window_t topLevelAncestor(xcb_connection_t* c, xcb_window_t window)
{
    xcb_window_t current = window;
    for (int depth = 0; depth < 16; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
        if (!tree || tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root)
            return current;
        current = tree->parent;
    }
    return current;
}

XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_connection_t* c, xcb_window_t window)
{
    return XcbReply<xcb_get_window_attributes_reply_t>(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
}

std::vector<xcb_atom_t> netWmState(xcb_connection_t* c, xcb_window_t window, xcb_atom_t stateAtom)
{
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 1024), nullptr));
    std::vector<xcb_atom_t> atoms;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    return atoms;
}

void sendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    int i = 0;
    for (uint32_t value : data)
        event.data.data32[i++] = value;
    xcb_send_event(c, 0, rootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
}

// Changes one _NET_WM_STATE flag. A withdrawn window carries the flag in its property, which the
// manager reads when it maps the window; a managed one must ask the manager. Both are sent, since
// a window on its way to being mapped can be in either state.
void changeState(QWindow* window, const char* flagName, bool on)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t stateAtom = atom(c, "_NET_WM_STATE");
    const xcb_atom_t flag = atom(c, flagName);
    if (stateAtom == XCB_ATOM_NONE || flag == XCB_ATOM_NONE)
        return;

    std::vector<xcb_atom_t> atoms = netWmState(c, id, stateAtom);
    const bool present = std::find(atoms.begin(), atoms.end(), flag) != atoms.end();
    if (on && !present)
        atoms.push_back(flag);
    if (!on && present)
        atoms.erase(std::remove(atoms.begin(), atoms.end(), flag), atoms.end());
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, id, stateAtom, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()), atoms.data());

    sendToRoot(c, id, stateAtom, { on ? stateAdd : stateRemove, flag, 0, sourceApplication, 0 });
    xcb_flush(c);
}

// The frames of the desktop's panels (managed windows of the dock type: the bars that hold the
// tray, the clock and the launchers), as direct children of the root.
std::vector<xcb_window_t> desktopPanelFrames(xcb_connection_t* c)
{
    const xcb_atom_t typeAtom = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dockAtom = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t clientListAtom = atom(c, "_NET_CLIENT_LIST");
    if (typeAtom == XCB_ATOM_NONE || dockAtom == XCB_ATOM_NONE || clientListAtom == XCB_ATOM_NONE)
        return {};
    // A desktop lists a few dozen clients at most; more is not a list to trust.
    constexpr uint32_t mostClients = 4096;
    XcbReply<xcb_get_property_reply_t> list(xcb_get_property_reply(
        c, xcb_get_property(c, 0, rootWindow(c), clientListAtom, XCB_ATOM_WINDOW, 0, mostClients), nullptr));
    if (!list || list->format != 32 || list->type != XCB_ATOM_WINDOW)
        return {};
    const auto* clients = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_property(c, 0, clients[i], typeAtom, XCB_ATOM_ATOM, 0, 32));
    std::vector<xcb_window_t> frames;
    for (int i = 0; i < count; ++i) {
        XcbReply<xcb_get_property_reply_t> type(xcb_get_property_reply(c, cookies[size_t(i)], nullptr));
        if (!type || type->format != 32 || type->type != XCB_ATOM_ATOM)
            continue;
        const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(type.get()));
        const int typeCount = xcb_get_property_value_length(type.get()) / 4;
        if (std::find(types, types + typeCount, dockAtom) != types + typeCount)
            frames.push_back(topLevelAncestor(c, clients[i]));
    }
    return frames;
}

} // namespace

void X11WindowStackingService::setKeepAbove(QWindow* window, bool above)
{
    changeState(window, "_NET_WM_STATE_ABOVE", above);
}

void X11WindowStackingService::setSkipTaskbar(QWindow* window, bool skip)
{
    changeState(window, "_NET_WM_STATE_SKIP_TASKBAR", skip);
    changeState(window, "_NET_WM_STATE_SKIP_PAGER", skip);
}

void X11WindowStackingService::setOnAllWorkspaces(QWindow* window, bool all)
{
    changeState(window, "_NET_WM_STATE_STICKY", all);
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window || !all)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &everyDesktop);
    sendToRoot(c, id, desktop, { everyDesktop, sourceApplication, 0, 0, 0 });
    xcb_flush(c);
}

bool X11WindowStackingService::restack(const QList<QWindow*>& bottomToTop, int underDesktopPanels)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c)
        return false;
    struct Placed {
        xcb_window_t client;
        xcb_window_t top;
        bool overrideRedirect;
    };
    std::vector<Placed> windows;
    for (QWindow* window : bottomToTop) {
        if (!window || !window->handle())
            continue;
        const auto id = static_cast<xcb_window_t>(window->winId());
        const auto attrs = attributes(c, id);
        if (attrs)
            windows.push_back({ id, topLevelAncestor(c, id), attrs->override_redirect != 0 });
    }

    // Managed windows: the manager raises them within their layer. Only a window that lies below
    // a managed window meant to be under it is raised (and everything after it), so a repeated
    // restack leaves a settled order alone instead of racing the manager.
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow(c)), nullptr));
    const xcb_window_t* children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
    const int count = tree ? xcb_query_tree_children_length(tree.get()) : 0;
    const auto stackIndex = [&](xcb_window_t top) {
        const auto at = std::find(children, children + count, top);
        return at == children + count ? -1 : static_cast<int>(at - children);
    };
    const xcb_atom_t restackAtom = atom(c, "_NET_RESTACK_WINDOW");
    int highestBelow = -1;
    bool raising = false;
    bool askedManager = false;
    for (const Placed& window : windows) {
        if (window.overrideRedirect)
            continue;
        const int index = stackIndex(window.top);
        raising = raising || index < highestBelow;
        if (raising) {
            sendToRoot(c, window.client, restackAtom, { sourcePager, XCB_WINDOW_NONE, XCB_STACK_MODE_ABOVE, 0, 0 });
            askedManager = true;
        }
        highestBelow = std::max(highestBelow, index);
    }
    // The highest of the windows kept under the desktop's panels (when there are panels): it goes
    // under the lowest panel, or under the next window of the list when that one lies lower, and
    // the ones before it follow below it.
    size_t panelBoundary = windows.size();
    std::vector<xcb_window_t> panels;
    if (underDesktopPanels > 0) {
        size_t under = 0;
        for (int i = 0; i < underDesktopPanels && i < bottomToTop.size(); ++i) {
            QWindow* window = bottomToTop[i];
            if (window && window->handle() && under < windows.size()
                && windows[under].client == static_cast<xcb_window_t>(window->winId()))
                ++under;
        }
        if (under > 0)
            panels = desktopPanelFrames(c);
        if (!panels.empty())
            panelBoundary = under - 1;
    }

    // Unmanaged windows: no manager stacks them, so each goes right under the next higher window
    // of the list (a managed one by its frame), or to the very top when it is the highest.
    for (size_t i = windows.size(); i-- > 0;) {
        if (!windows[i].overrideRedirect)
            continue;
        if (i == panelBoundary) {
            // Where the windows above it ended just now.
            XcbReply<xcb_query_tree_reply_t> now(xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow(c)), nullptr));
            const xcb_window_t* stacked = now ? xcb_query_tree_children(now.get()) : nullptr;
            const int stackedCount = now ? xcb_query_tree_children_length(now.get()) : 0;
            const auto indexNow = [&](xcb_window_t top) {
                const auto at = std::find(stacked, stacked + stackedCount, top);
                return at == stacked + stackedCount ? -1 : static_cast<int>(at - stacked);
            };
            int lowestPanel = -1;
            xcb_window_t sibling = XCB_WINDOW_NONE;
            for (const xcb_window_t frame : panels) {
                const int index = indexNow(frame);
                if (index >= 0 && (lowestPanel < 0 || index < lowestPanel)) {
                    lowestPanel = index;
                    sibling = frame;
                }
            }
            if (i + 1 < windows.size()) {
                const int next = indexNow(windows[i + 1].top);
                if (sibling == XCB_WINDOW_NONE || (next >= 0 && next < lowestPanel))
                    sibling = windows[i + 1].top;
            }
            if (sibling != XCB_WINDOW_NONE) {
                const uint32_t values[] = { sibling, XCB_STACK_MODE_BELOW };
                const xcb_void_cookie_t cookie = xcb_configure_window_checked(
                    c, windows[i].top, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
                if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
                    std::free(error);
                    askedManager = true;
                }
                continue;
            }
        }
        if (i + 1 == windows.size()) {
            const uint32_t mode = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(c, windows[i].top, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
            continue;
        }
        const Placed& above = windows[i + 1];
        // A managed window the manager has not framed yet will move into its frame: the place
        // under it must be taken again once the frame is there.
        if (!above.overrideRedirect && above.top == above.client)
            askedManager = true;
        const uint32_t values[] = { above.top, XCB_STACK_MODE_BELOW };
        const xcb_void_cookie_t cookie = xcb_configure_window_checked(
            c, windows[i].top, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        // The higher window may have changed parents meanwhile; then this one stays put for now
        // and the next pass tries again.
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            std::free(error);
            askedManager = true;
        }
    }
    xcb_flush(c);
    return askedManager;
}

void X11WindowStackingService::activate(QWindow* window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    sendToRoot(c, id, atom(c, "_NET_ACTIVE_WINDOW"), { sourcePager, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0 });
    xcb_flush(c);
}

void X11WindowStackingService::activateForeign(quint32 windowId)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || windowId == 0)
        return;
    sendToRoot(c, windowId, atom(c, "_NET_ACTIVE_WINDOW"), { sourcePager, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0 });
    xcb_flush(c);
}

void X11WindowStackingService::setInputRegion(QWindow* window, const std::optional<QRegion>& region)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (!region) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_PIXMAP_NONE);
        xcb_flush(c);
        return;
    }
    // The server counts device pixels.
    const qreal ratio = window->devicePixelRatio();
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(size_t(region->rectCount()));
    for (const QRect& r : *region) {
        const QRect device(QPoint(qFloor(r.left() * ratio), qFloor(r.top() * ratio)),
            QPoint(qCeil((r.right() + 1) * ratio) - 1, qCeil((r.bottom() + 1) * ratio) - 1));
        rectangles.push_back({ static_cast<int16_t>(device.x()), static_cast<int16_t>(device.y()),
            static_cast<uint16_t>(device.width()), static_cast<uint16_t>(device.height()) });
    }
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
        static_cast<uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(c);
}

namespace {

// The XInput 2 event masks of our connection on a window, by device (XCB_INPUT_DEVICE_ALL,
// XCB_INPUT_DEVICE_ALL_MASTER or one device): each a list of 32-bit mask words.
std::map<uint16_t, std::vector<uint32_t>> selectedInputEvents(xcb_connection_t* c, xcb_window_t window)
{
    std::map<uint16_t, std::vector<uint32_t>> selected;
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (!xinput || !xinput->present)
        return selected;
    XcbReply<xcb_input_xi_get_selected_events_reply_t> reply(
        xcb_input_xi_get_selected_events_reply(c, xcb_input_xi_get_selected_events(c, window), nullptr));
    if (!reply)
        return selected;
    for (auto masks = xcb_input_xi_get_selected_events_masks_iterator(reply.get()); masks.rem;
         xcb_input_event_mask_next(&masks)) {
        const uint32_t* words = xcb_input_event_mask_mask(masks.data);
        selected[masks.data->deviceid].assign(words, words + masks.data->mask_len);
    }
    return selected;
}

bool selectsMotion(const std::vector<uint32_t>& mask)
{
    return !mask.empty() && (mask[0] & XCB_INPUT_XI_EVENT_MASK_MOTION) != 0;
}

} // namespace

void X11WindowStackingService::takeOneEventPerPointerMove(QWindow* window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window || !window->handle())
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    auto selected = selectedInputEvents(c, id);
    const auto all = selected.find(XCB_INPUT_DEVICE_ALL);
    if (all == selected.end() || std::all_of(all->second.begin(), all->second.end(), [](uint32_t w) { return w == 0; }))
        return;
    // What was asked of every device is asked of the desktop's pointers (the master devices)
    // alone; the devices' own events stop.
    std::vector<uint32_t> master = selected[XCB_INPUT_DEVICE_ALL_MASTER];
    master.resize(std::max(master.size(), all->second.size()), 0);
    for (size_t i = 0; i < all->second.size(); ++i)
        master[i] |= all->second[i];
    // Two masks, each a header word (device, length in words) and its words: every device's
    // cleared, then the master devices'.
    static_assert(sizeof(xcb_input_event_mask_t) == sizeof(uint32_t));
    auto header = [](uint16_t device, uint16_t words) {
        xcb_input_event_mask_t head { device, words };
        uint32_t word = 0;
        std::memcpy(&word, &head, sizeof word);
        return word;
    };
    std::vector<uint32_t> request { header(XCB_INPUT_DEVICE_ALL, 1), 0,
        header(XCB_INPUT_DEVICE_ALL_MASTER, uint16_t(master.size())) };
    request.insert(request.end(), master.begin(), master.end());
    xcb_input_xi_select_events(c, id, 2, reinterpret_cast<const xcb_input_event_mask_t*>(request.data()));
    xcb_flush(c);
}

bool X11WindowStackingService::takesOneEventPerPointerMove(QWindow* window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window || !window->handle())
        return false;
    const auto selected = selectedInputEvents(c, static_cast<xcb_window_t>(window->winId()));
    const auto all = selected.find(XCB_INPUT_DEVICE_ALL);
    const auto master = selected.find(XCB_INPUT_DEVICE_ALL_MASTER);
    return (all == selected.end() || !selectsMotion(all->second)) && master != selected.end()
        && selectsMotion(master->second);
}

bool X11WindowStackingService::isKeptAbove(QWindow* window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window || !window->handle())
        return false;
    const auto atoms = netWmState(c, static_cast<xcb_window_t>(window->winId()), atom(c, "_NET_WM_STATE"));
    return std::find(atoms.begin(), atoms.end(), atom(c, "_NET_WM_STATE_ABOVE")) != atoms.end();
}

bool X11WindowStackingService::isSkippingTaskbar(QWindow* window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window || !window->handle())
        return false;
    const auto atoms = netWmState(c, static_cast<xcb_window_t>(window->winId()), atom(c, "_NET_WM_STATE"));
    return std::find(atoms.begin(), atoms.end(), atom(c, "_NET_WM_STATE_SKIP_TASKBAR")) != atoms.end()
        && std::find(atoms.begin(), atoms.end(), atom(c, "_NET_WM_STATE_SKIP_PAGER")) != atoms.end();
}

bool X11WindowStackingService::isOverrideRedirect(QWindow* window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window || !window->handle())
        return false;
    const auto attrs = attributes(c, static_cast<xcb_window_t>(window->winId()));
    return attrs && attrs->override_redirect;
}

QList<QWindow*> X11WindowStackingService::stackingOrder(const QList<QWindow*>& windows)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c)
        return {};
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow(c)), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());

    std::vector<std::pair<int, QWindow*>> placed;
    for (QWindow* window : windows) {
        if (!window || !window->handle())
            continue;
        const xcb_window_t top = topLevelAncestor(c, static_cast<xcb_window_t>(window->winId()));
        const auto attrs = attributes(c, top);
        if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const auto at = std::find(children, children + count, top);
        if (at != children + count)
            placed.emplace_back(static_cast<int>(at - children), window);
    }
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QWindow*> result;
    for (const auto& entry : placed)
        result.append(entry.second);
    return result;
}
