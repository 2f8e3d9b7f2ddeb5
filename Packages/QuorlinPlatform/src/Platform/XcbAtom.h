#pragma once

#include "Platform/XcbReply.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>

// The atom of `name` on the connection (made if the server has none yet); XCB_ATOM_NONE when the
// server does not answer. One round trip.
inline xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}
