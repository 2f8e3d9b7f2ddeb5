#include "Capture/SeeThroughWindowBackgrounds.h"

#include "Display/CompositingStatus.h"
#include "Platform/PlatformMode.h"
#include "Platform/QtXcbConnection.h"
#include "Platform/XcbReply.h"

#include <QGuiApplication>
#include <QObject>
#include <QThread>
#include <QSet>

#include <xcb/xcb.h>

namespace {

QSet<quint32>& followedWindows()
{
    static QSet<quint32> windows;
    return windows;
}

void applyBackground(xcb_connection_t* c, quint32 windowId, bool clear)
{
    if (clear) {
        const uint32_t transparent = 0;
        xcb_change_window_attributes(c, windowId, XCB_CW_BACK_PIXEL, &transparent);
    } else {
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(c, windowId, XCB_CW_BACK_PIXMAP, &none);
    }
}

// Once: the backgrounds follow the compositing manager.
void followCompositing()
{
    static bool following = false;
    if (following)
        return;
    following = true;
    QObject::connect(&CompositingStatus::changes(), &CompositingStatusChanges::changed, [] {
        xcb_connection_t* c = qtXcbConnection();
        if (!c || followedWindows().isEmpty())
            return;
        const bool clear = CompositingStatus::shared().isCompositingManagerRunning();
        // A window gone meanwhile answers with an error that Qt's connection drops.
        for (const quint32 window : std::as_const(followedWindows()))
            applyBackground(c, window, clear);
        xcb_flush(c);
    });
}

} // namespace

void SeeThroughWindowBackgrounds::follow(quint32 windowId)
{
    // Qt's connection belongs to the GUI thread.
    const bool guiThread = qGuiApp && QThread::currentThread() == qGuiApp->thread();
    xcb_connection_t* c = Platform::useFakes() || !guiThread ? nullptr : qtXcbConnection();
    if (!c || windowId == 0 || followedWindows().contains(windowId))
        return;
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, windowId), nullptr));
    if (!geometry || geometry->depth != 32)
        return;
    followCompositing();
    followedWindows().insert(windowId);
    if (CompositingStatus::shared().isCompositingManagerRunning()) {
        applyBackground(c, windowId, true);
        xcb_flush(c);
    }
}

void SeeThroughWindowBackgrounds::forget(quint32 windowId)
{
    if (qGuiApp && QThread::currentThread() == qGuiApp->thread())
        followedWindows().remove(windowId);
}
