#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

// The X connection Qt's windows live on; none without an application or on another platform.
inline xcb_connection_t* qtXcbConnection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
