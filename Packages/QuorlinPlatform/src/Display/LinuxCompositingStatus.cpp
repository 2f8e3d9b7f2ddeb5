#include "Display/LinuxCompositingStatus.h"

#include "Platform/QtXcbConnection.h"
#include "Display/X11SelectionOwnerWatch.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// The screen number of DISPLAY (":0.1" → 1; Qt connects to the default screen).
int displayScreen()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    return dot > display.lastIndexOf(':') ? display.mid(dot + 1).toInt() : 0;
}

// The compositing-manager selection of our screen; none when it was never named.
xcb_atom_t selectionAtom(xcb_connection_t* connection, bool onlyIfExists)
{
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(displayScreen());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, onlyIfExists ? 1 : 0, static_cast<uint16_t>(name.size()), name.constData()),
            nullptr),
        &std::free);
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

LinuxCompositingStatus::LinuxCompositingStatus() = default;
LinuxCompositingStatus::~LinuxCompositingStatus() = default;

void LinuxCompositingStatus::startWatching()
{
    // Only where the application itself runs on X.
    if (!qtXcbConnection() || watch_)
        return;
    watch_ = std::make_unique<X11SelectionOwnerWatch>("_NET_WM_CM_S", [] { CompositingStatus::announceChange(); });
}

bool LinuxCompositingStatus::isCompositingManagerRunning()
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return true;
    const xcb_atom_t atom = selectionAtom(connection, true);
    if (atom == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}
