#pragma once

#include <QuorlinPlatform/Windows/DesktopWindowInfo.h>

#include <QImage>
#include <QRectF>
#include <QString>

// One window the window picker offers.
struct WindowCapturePickerItem {
    // The window's X id: the item's identity.
    quint32 id = 0;
    // The window as the window list gave it; the capture is made from it.
    DesktopWindowInfo window;
    // The owning application's name, trimmed; "App" when it has none.
    QString appName;
    // The window title, trimmed; empty when the window has none.
    QString title;
    // `title` when it is not empty, else `appName`.
    QString displayName;
    // The display that holds the window's centre; also the title of its group.
    QString screenName;
    // That display's position in Qt's list of screens, from 0.
    int screenIndex = 0;
    quint32 displayID = 0;
    // The window's frame in Qt's global coordinates (device-independent pixels, y down).
    QRectF frame;
    // The application's icon; null when it has none.
    QImage icon;
    // The preview; null until the thumbnail loop brings it.
    QImage thumbnail;
    // The preview scaled down on the worker to fit the largest card (device pixels), so that
    // cards need not scale it on the GUI thread; null with `thumbnail`.
    QImage cardThumbnail;

    // The frame's size rounded to whole numbers, as "1440×900".
    QString sizeLabel() const;
};
