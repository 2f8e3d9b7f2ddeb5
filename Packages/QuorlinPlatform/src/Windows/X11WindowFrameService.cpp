#include "Windows/X11WindowFrameService.h"

#include "Platform/QtXcbConnection.h"
#include "Platform/XcbReply.h"
#include "Screens/ServerPixels.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

std::optional<QRect> X11WindowFrameService::globalFrame(QWindow* window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window || !window->handle())
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!geometry)
        return std::nullopt;
    XcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    // The server counts device pixels from each display's corner; Qt's global coordinates are
    // device-independent beyond it.
    const QRectF global = ServerPixels::toGlobal(QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height),
        ServerPixels::displayAtServer(QPointF(origin->dst_x, origin->dst_y), window->screen()));
    return QRect(QPoint(int(std::lround(global.x())), int(std::lround(global.y()))),
        QSize(int(std::lround(global.width())), int(std::lround(global.height()))));
}

xcb_connection_t* X11WindowFrameService::connection()
{
    if (!qGuiApp)
        return nullptr;
    if (m_connectionOwner != qGuiApp) {
        m_connectionOwner = qGuiApp;
        m_connection = qtXcbConnection();
    }
    return m_connection;
}

X11WindowFrameService::~X11WindowFrameService()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11WindowFrameService::moveQuietly(QWindow* window, const QPoint& topLeft)
{
    move(window, topLeft, true);
}

void X11WindowFrameService::move(QWindow* window, const QPoint& topLeft, bool flush)
{
    if (!window)
        return;
    xcb_connection_t* c = connection();
    if (!c || !window->handle()) {
        window->setPosition(topLeft);
        return;
    }
    const auto id = static_cast<quint32>(window->winId());
    if (!m_quietWindows->contains(id)) {
        m_quietWindows->insert(id, window);
        // The service may go first (tests replace it).
        QObject::connect(window, &QObject::destroyed, window, [windows = std::weak_ptr(m_quietWindows), id] {
            if (const auto alive = windows.lock())
                alive->remove(id);
        });
        if (!m_filtering) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            m_filtering = true;
        }
    }
    // The server counts device pixels from each display's corner; Qt's global coordinates are
    // device-independent beyond it.
    const QPoint server = ServerPixels::clampedToProtocol(ServerPixels::toServerPixel(topLeft, window->screen()));
    const uint32_t values[] = { static_cast<uint32_t>(static_cast<int32_t>(server.x())),
        static_cast<uint32_t>(static_cast<int32_t>(server.y())) };
    xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    if (flush && m_batchDepth > 0)
        m_batchedMove = true;
    else if (flush)
        xcb_flush(c);
}

void X11WindowFrameService::beginMoveBatch()
{
    ++m_batchDepth;
}

void X11WindowFrameService::endMoveBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0 || !std::exchange(m_batchedMove, false))
        return;
    if (xcb_connection_t* c = connection())
        xcb_flush(c);
}

void X11WindowFrameService::moveUnheard(QWindow* window, const QPoint& topLeft)
{
    moveSilenced(window, topLeft, true);
}

void X11WindowFrameService::moveUnheardWithNextFlush(QWindow* window, const QPoint& topLeft)
{
    moveSilenced(window, topLeft, false);
}

void X11WindowFrameService::moveSilenced(QWindow* window, const QPoint& topLeft, bool flush)
{
    xcb_connection_t* c = connection();
    if (!window || !c || !window->handle()) {
        move(window, topLeft, flush);
        return;
    }
    const auto id = static_cast<quint32>(window->winId());
    Selection& selection = (*m_selections)[id];
    if (!selection.silenced) {
        if (selection.mask == 0) {
            QObject::connect(window, &QObject::destroyed, window, [selections = std::weak_ptr(m_selections), id] {
                if (const auto alive = selections.lock())
                    alive->remove(id);
            });
        }
        // What Qt selects now (it may have changed since the last time): each move would otherwise
        // wake Qt's event reader and then its GUI thread, only for Qt to learn what it knows.
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
        if (!attributes) {
            move(window, topLeft, flush);
            return;
        }
        selection.mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        const uint32_t silenced[] = { selection.mask & ~uint32_t(XCB_EVENT_MASK_STRUCTURE_NOTIFY) };
        xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, silenced);
        selection.silenced = true;
    }
    move(window, topLeft, flush);
}

void X11WindowFrameService::resumeNotices(QWindow* window)
{
    xcb_connection_t* c = connection();
    if (!window || !c || !window->handle())
        return;
    const auto found = m_selections->find(static_cast<quint32>(window->winId()));
    if (found == m_selections->end() || !found->silenced)
        return;
    // Before Qt's own request that follows: the server tells Qt of it again.
    const uint32_t values[] = { found->mask };
    xcb_change_window_attributes(c, found.key(), XCB_CW_EVENT_MASK, values);
    xcb_flush(c);
    found->silenced = false;
}

bool X11WindowFrameService::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_quietWindows->isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Sent events (a window manager's word) pass; only the server's own notices are dropped.
    if (event->response_type != XCB_CONFIGURE_NOTIFY)
        return false;
    const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
    const auto found = m_quietWindows->constFind(configure->window);
    if (found == m_quietWindows->constEnd() || configure->event != configure->window)
        return false;
    // A move only: a new size still reaches Qt, which sizes the window's picture by it.
    const QWindow* window = *found;
    const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    const QSize size = window->geometry().size();
    return static_cast<int>(std::lround(size.width() * ratio)) == configure->width
        && static_cast<int>(std::lround(size.height() * ratio)) == configure->height;
}
