#include "Input/XcbPointerReader.h"

#include "Platform/XcbReply.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <utility>

XcbPointerReader::~XcbPointerReader()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XcbPointerReader::open()
{
    if (m_failed)
        return false;
    if (m_connection)
        return true;
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0 && !xcb_connection_has_error(m_connection); ++i)
        xcb_screen_next(&screens);
    if (xcb_connection_has_error(m_connection) || screens.rem == 0) {
        m_failed = true;
        return false;
    }
    m_root = screens.data->root;
    return true;
}

std::optional<QPoint> XcbPointerReader::readNow()
{
    if (!open())
        return std::nullopt;
    XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
    if (!reply) {
        m_failed = xcb_connection_has_error(m_connection) != 0;
        return std::nullopt;
    }
    return QPoint(reply->root_x, reply->root_y);
}

void XcbPointerReader::ask()
{
    if (m_asked || !open())
        return;
    m_asked = xcb_query_pointer(m_connection, m_root).sequence;
    xcb_flush(m_connection);
}

std::optional<XcbPointerReader::Answer> XcbPointerReader::takeAnswer()
{
    if (!m_asked)
        return std::nullopt;
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(m_connection, *m_asked, &answer, &error)) {
        if (!xcb_connection_has_error(m_connection))
            return std::nullopt;
        m_failed = true;
        m_asked.reset();
        return Answer {};
    }
    m_asked.reset();
    std::free(error);
    XcbReply<xcb_query_pointer_reply_t> reply(static_cast<xcb_query_pointer_reply_t*>(answer));
    if (!reply)
        return Answer {};
    return Answer { QPoint(reply->root_x, reply->root_y) };
}
