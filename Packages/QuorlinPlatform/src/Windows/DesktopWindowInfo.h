#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// One top-level window of the desktop as the window manager lists it.
struct DesktopWindowInfo {
    // The client window's X id.
    quint32 id = 0;
    // The window's outer frame (title bar and borders included) in X pixels, root coordinates.
    QRect frame;
    // The owning process (_NET_WM_PID); -1 when the window does not say.
    qint64 processId = -1;
    // The application's name: the class part of WM_CLASS ("Firefox"); empty when unset.
    QString applicationName;
    // The owning process's command name (/proc/<pid>/comm); empty when unknown.
    QString processName;
    // The window's title (_NET_WM_NAME, else WM_NAME); empty when unset.
    QString title;
    // The window's icon (_NET_WM_ICON) at the size closest above 36 pixels; null when unset.
    QImage icon;
    // An ordinary application window or dialog; false for docks, desktops, tool bars, menus,
    // splash screens, notifications and utility windows.
    bool normalLayer = true;

    // The name to show and to put into file names: the application's name, else the title.
    QString displayName() const { return applicationName.isEmpty() ? title : applicationName; }
};
