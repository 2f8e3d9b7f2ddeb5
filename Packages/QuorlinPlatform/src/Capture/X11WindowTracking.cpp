// The frame composer's window tracking: the top-level windows bottom to top, which of them are
// this application's, where their shapes and translucent paint lie, and the wallpaper pixmap.
#include "Capture/X11FrameComposerImpl.h"

#include "Capture/OwnWindowRegistry.h"
#include "Platform/XcbReply.h"

#include <xcb/composite.h>
#include <xcb/shape.h>

#include <algorithm>

using namespace X11Capture;

xcb_get_property_cookie_t X11FrameComposer::Impl::askRootPixmap()
{
    return xcb_get_property(c, 0, root, atomRootPixmap, XCB_ATOM_PIXMAP, 0, 1);
}

std::optional<std::vector<StackedWindow>> X11FrameComposer::Impl::stackedWindows(
    std::optional<xcb_get_property_cookie_t> rootPixmapAsked)
{
    const xcb_get_property_cookie_t pixmapCookie = rootPixmapAsked ? *rootPixmapAsked : askRootPixmap();
    if (watchesStack) {
        // Every report the server sent before this reply has come in with it.
        updateRootPixmap(pixmapCookie);
        drainEvents();
        if (!stackChanged && stack)
            return stack;
        // A change reported while the list below is read makes the next picture read it again.
        stackChanged = false;
        compositingManager.reset();
        stack = readStack();
        if (!stack)
            stackChanged = true;
        return stack;
    }
    const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(c, root);
    updateRootPixmap(pixmapCookie);
    return readStack(treeCookie);
}

std::optional<std::vector<StackedWindow>> X11FrameComposer::Impl::readStack(std::optional<xcb_query_tree_cookie_t> sent)
{
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, sent ? *sent : xcb_query_tree(c, root), nullptr));
    if (!tree)
        return std::nullopt;
    // The reports that came before the answer are of changes the list already shows: heard now,
    // against the places as last known, before the list's places become the last known.
    drainEvents();

    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    childOrder.assign(children, children + std::max(count, 0));
    if (watchesStack && shape) {
        // Shape changes are reported only for windows that asked for them; one request each.
        QSet<xcb_window_t> present;
        for (const xcb_window_t child : childOrder) {
            present.insert(child);
            if (!shapesWatched.contains(child))
                xcb_shape_select_input(c, child, 1);
        }
        shapesWatched = std::move(present);
        std::erase_if(knownShapes, [&](const auto& known) { return !shapesWatched.contains(known.first); });
    }
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies(size_t(std::max(count, 0)));
    std::vector<xcb_get_geometry_cookie_t> geometryCookies(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        attributeCookies[size_t(i)] = xcb_get_window_attributes(c, children[i]);
        geometryCookies[size_t(i)] = xcb_get_geometry(c, children[i]);
    }
    std::vector<StackedWindow> windows;
    windows.reserve(size_t(std::max(count, 0)));
    std::vector<std::tuple<xcb_window_t, QRect, bool>> places;
    places.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributeCookies[size_t(i)], nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookies[size_t(i)], nullptr));
        if (!attributes || !geometry)
            continue;
        const int border = geometry->border_width;
        const QRect place(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
        // An input-only window shows nothing.
        const bool shown = attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        places.emplace_back(children[i], place, shown);
        if (!shown)
            continue;
        windows.push_back({ children[i], place, border, geometry->depth, attributes->override_redirect != 0 });
    }
    keepPlacesAsRead(places);
    return windows;
}

bool X11FrameComposer::Impl::windowsMovedSince(quint64 changesBefore)
{
    drainEvents();
    return windowChanges != changesBefore;
}

// What each window covers on the screen, in root coordinates: its bounding shape where it has one.
X11FrameComposer::Impl::ShapeQuestions X11FrameComposer::Impl::askShapesAhead(const QRect& area)
{
    ShapeQuestions asked;
    if (!shape || !watchesStack || stackChanged || !stack)
        return asked;
    for (const StackedWindow& window : *stack) {
        if (window.rect.intersects(area) && !knownShapeOf(window))
            asked.emplace(window.id, xcb_shape_get_rectangles(c, window.id, XCB_SHAPE_SK_BOUNDING));
    }
    return asked;
}

std::optional<QRegion> X11FrameComposer::Impl::knownShapeOf(const StackedWindow& window) const
{
    if (!watchesStack)
        return std::nullopt;
    const auto known = knownShapes.find(window.id);
    if (known == knownShapes.end() || known->second.size != window.rect.size())
        return std::nullopt;
    return known->second.region.translated(window.rect.topLeft() + QPoint(window.border, window.border));
}

void X11FrameComposer::Impl::forgetShapeQuestions(ShapeQuestions& asked)
{
    for (const auto& [window, cookie] : asked)
        xcb_discard_reply(c, cookie.sequence);
    asked.clear();
}

std::vector<QRegion> X11FrameComposer::Impl::shapesOf(
    const std::vector<const StackedWindow*>& windows, ShapeQuestions* asked)
{
    std::vector<QRegion> regions;
    regions.reserve(windows.size());
    if (!shape) {
        for (const StackedWindow* window : windows)
            regions.emplace_back(window->rect);
        return regions;
    }
    // The shapes kept need no question; a question's answer is kept when the server reports the
    // window's changes of shape since before the question (it was watched when asked).
    std::vector<std::optional<QRegion>> known(windows.size());
    std::vector<xcb_shape_get_rectangles_cookie_t> cookies(windows.size());
    std::vector<bool> keepsAnswer(windows.size(), false);
    for (size_t i = 0; i < windows.size(); ++i) {
        const StackedWindow* window = windows[i];
        const auto sent = asked ? asked->find(window->id) : ShapeQuestions::iterator();
        if (asked && sent != asked->end()) {
            cookies[i] = sent->second;
            asked->erase(sent);
        } else if ((known[i] = knownShapeOf(*window))) {
            continue;
        } else {
            cookies[i] = xcb_shape_get_rectangles(c, window->id, XCB_SHAPE_SK_BOUNDING);
        }
        keepsAnswer[i] = watchesStack && shapesWatched.contains(window->id);
    }
    for (size_t i = 0; i < windows.size(); ++i) {
        const StackedWindow& window = *windows[i];
        if (known[i]) {
            regions.push_back(*known[i] & window.rect);
            continue;
        }
        XcbReply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(c, cookies[i], nullptr));
        if (!reply) {
            regions.emplace_back(window.rect);
            continue;
        }
        // Relative to the window's origin, inside its border.
        const QPoint origin = window.rect.topLeft() + QPoint(window.border, window.border);
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
        const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
        QList<QRect> list;
        list.reserve(count);
        for (int r = 0; r < count; ++r)
            list.append(QRect(origin.x() + rects[r].x, origin.y() + rects[r].y, rects[r].width, rects[r].height));
        QRegion region;
        if (reply->ordering == XCB_CLIP_ORDERING_YX_BANDED) {
            region.setRects(list.constData(), int(list.size()));
        } else {
            for (const QRect& r : list)
                region += r;
        }
        if (keepsAnswer[i])
            knownShapes[window.id] = KnownShape { window.rect.size(), region.translated(-origin) };
        regions.push_back(region & window.rect);
    }
    return regions;
}

bool X11FrameComposer::Impl::followConfigure(const xcb_configure_notify_event_t& event)
{
    if (event.window == root) {
        screen = QRect(0, 0, event.width, event.height);
        return true;
    }
    // A list to be read again anyway, or a window we never saw: read it.
    if (!stack || stackChanged)
        return false;
    const auto at = std::find(childOrder.begin(), childOrder.end(), event.window);
    if (at == childOrder.end())
        return false;
    const xcb_window_t below = at == childOrder.begin() ? xcb_window_t(XCB_WINDOW_NONE) : *(at - 1);
    const bool restacked = event.above_sibling != below;
    if (restacked) {
        childOrder.erase(at);
        if (event.above_sibling == XCB_WINDOW_NONE) {
            childOrder.insert(childOrder.begin(), event.window);
        } else {
            const auto sibling = std::find(childOrder.begin(), childOrder.end(), event.above_sibling);
            if (sibling == childOrder.end())
                return false;
            childOrder.insert(sibling + 1, event.window);
        }
    }
    const auto shown
        = std::find_if(stack->begin(), stack->end(), [&](const StackedWindow& w) { return w.id == event.window; });
    if (shown != stack->end()) {
        const int border = event.border_width;
        shown->rect = QRect(event.x, event.y, event.width + 2 * border, event.height + 2 * border);
        shown->border = border;
        shown->overrideRedirect = event.override_redirect != 0;
    }
    if (restacked) {
        std::unordered_map<xcb_window_t, size_t> place;
        place.reserve(childOrder.size());
        for (size_t i = 0; i < childOrder.size(); ++i)
            place[childOrder[i]] = i;
        std::stable_sort(stack->begin(), stack->end(),
            [&place](const StackedWindow& a, const StackedWindow& b) { return place[a.id] < place[b.id]; });
    }
    return true;
}

void X11FrameComposer::Impl::updateRootPixmap(xcb_get_property_cookie_t cookie)
{
    XcbReply<xcb_get_property_reply_t> property(xcb_get_property_reply(c, cookie, nullptr));
    xcb_pixmap_t pixmap = 0;
    if (property && property->type == XCB_ATOM_PIXMAP && property->format == 32
        && xcb_get_property_value_length(property.get()) >= 4)
        pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
    if (pixmap == rootPixmap)
        return;
    rootPixmap = 0;
    rootPixmapSize = {};
    if (pixmap == 0)
        return;
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
    if (geometry && geometry->depth == rootDepth) {
        rootPixmap = pixmap;
        rootPixmapSize = QSize(geometry->width, geometry->height);
    }
}

bool X11FrameComposer::Impl::hasWmState(xcb_window_t window)
{
    XcbReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atomWmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    return property && property->type != XCB_ATOM_NONE;
}

qint64 X11FrameComposer::Impl::windowPid(xcb_window_t window)
{
    XcbReply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atomPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!property || property->type != XCB_ATOM_CARDINAL || property->format != 32
        || xcb_get_property_value_length(property.get()) < 4)
        return -1;
    return *static_cast<const uint32_t*>(xcb_get_property_value(property.get()));
}

// The client window a window manager wrapped into `frame` (at most two levels down), or 0.
xcb_window_t X11FrameComposer::Impl::findClient(xcb_window_t frame)
{
    std::vector<xcb_window_t> level { frame };
    for (int depth = 0; depth < 2 && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        for (xcb_window_t window : level)
            cookies.push_back(xcb_query_tree(c, window));
        std::vector<xcb_window_t> next;
        for (xcb_query_tree_cookie_t cookie : cookies) {
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookie, nullptr));
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
        }
        for (xcb_window_t window : next) {
            if (hasWmState(window))
                return window;
        }
        level = std::move(next);
    }
    return 0;
}

bool X11FrameComposer::Impl::isLeftOut(const StackedWindow& window, const QSet<quint32>& registered,
    const QSet<quint32>& pointerWindows, const QSet<quint32>& lessonTools,
    const std::optional<QSet<quint32>>& keptByRecording, const DisplayFrameSource::Filter& filter)
{
    if (filter.onlyPointerWindowsLeftOut && !keptByRecording)
        return pointerWindows.contains(window.id) || pointerWindows.contains(ownershipOf(window).client);
    const Ownership& owner = ownershipOf(window);
    const auto holds = [&](const QSet<quint32>& set) { return set.contains(window.id) || set.contains(owner.client); };
    if (filter.onlyPointerWindowsLeftOut) {
        return holds(pointerWindows)
            || ((owner.ownedByProcess || holds(registered)) && !holds(lessonTools) && !holds(*keptByRecording));
    }
    const bool kept = filter.onlyLeftOutOwnWindows ? !holds(*filter.onlyLeftOutOwnWindows)
                                                   : holds(filter.keptOwnWindows) || holds(lessonTools);
    return (owner.ownedByProcess || holds(registered)) && !kept;
}

QRegion X11FrameComposer::Impl::paintedRegion(const StackedWindow& window, const QRect& within)
{
    const QRect part = window.rect & within;
    if (part.isEmpty())
        return {};
    QImage layer(part.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    if (shm && !segment->reserve(size_t(layer.width()) * size_t(layer.height()) * 4))
        return QRegion(part);
    const xcb_pixmap_t pixmap = takePixmapId();
    xcb_composite_name_window_pixmap(c, window.id, pixmap);
    bool missed = false;
    {
        PixelReader reader(c, shm ? segment.get() : nullptr, layer, part.topLeft());
        reader.read(pixmap, part.translated(-window.rect.topLeft()), part.topLeft(), PixelReader::Mode::blend);
        reader.finish();
        missed = reader.missed();
    }
    xcb_free_pixmap(c, pixmap);
    spareIds.push_back(pixmap);
    if (missed)
        return QRegion(part);
    // Runs of painted pixels, a band per row (already in the order QRegion wants).
    QList<QRect> runs;
    for (int y = 0; y < layer.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        int x = 0;
        while (x < layer.width()) {
            while (x < layer.width() && qAlpha(line[x]) == 0)
                ++x;
            const int start = x;
            while (x < layer.width() && qAlpha(line[x]) != 0)
                ++x;
            if (x > start)
                runs.append(QRect(part.left() + start, part.top() + y, x - start, 1));
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

bool X11FrameComposer::Impl::compositingManagerRunning()
{
    if (watchesStack && compositingManager && frameNumber < compositingManagerAskedAt + 30)
        return *compositingManager;
    if (atomCompositingManager == XCB_ATOM_NONE) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
        // Made if missing: a compositing manager that starts later takes this same atom.
        XcbReply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr));
        if (!atom || atom->atom == XCB_ATOM_NONE)
            return false;
        atomCompositingManager = atom->atom;
    }
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atomCompositingManager), nullptr));
    compositingManager = owner && owner->owner != XCB_WINDOW_NONE;
    compositingManagerAskedAt = frameNumber;
    return *compositingManager;
}

const Ownership& X11FrameComposer::Impl::ownershipOf(const StackedWindow& window)
{
    Ownership& entry = ownership[window.id];
    entry.seen = frameNumber;
    if (entry.settled || (entry.lookAgainAfter != 0 && frameNumber < entry.lookAgainAfter))
        return entry;

    const OwnWindowRegistry& registry = OwnWindowRegistry::shared();
    entry.client = window.id;
    entry.settled = true;
    entry.lookAgainAfter = 0;
    if (registry.isInOwnClientRange(window.id)) {
        entry.ownedByProcess = true;
        return entry;
    }
    if (hasWmState(window.id)) {
        entry.ownedByProcess = windowPid(window.id) == pid;
        return entry;
    }
    if (const xcb_window_t client = findClient(window.id)) {
        entry.client = client;
        entry.ownedByProcess = registry.isInOwnClientRange(client) || windowPid(client) == pid;
        return entry;
    }
    entry.ownedByProcess = windowPid(window.id) == pid;
    if (!window.overrideRedirect) {
        // A window manager may not have wrapped it yet (or none runs): look again in a second.
        entry.settled = false;
        entry.lookAgainAfter = frameNumber + 30;
    }
    return entry;
}
