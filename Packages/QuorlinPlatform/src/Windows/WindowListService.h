#pragma once

#include <QuorlinPlatform/Windows/DesktopWindowInfo.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The top-level windows the window manager shows, and which one is active. On X11 the list comes
// from the EWMH properties of the root window (_NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW).
// Safe to call from any thread; every call asks the server afresh.
class WindowListService {
public:
    virtual ~WindowListService() = default;

    // Windows that are on screen now (mapped, not minimised, on the current workspace), front-most
    // first. Windows of this process are included; callers leave them out by process id.
    virtual QList<DesktopWindowInfo> windowsFrontToBack() = 0;
    // The same list, or nothing with the reason in `failure` when the desktop cannot say which
    // windows it shows (no connection to the display, no window manager that lists its windows).
    virtual std::optional<QList<DesktopWindowInfo>> queryWindowsFrontToBack(QString* failure);
    // The window that has the focus according to the window manager; nothing when no window is
    // active or the manager does not say.
    virtual std::optional<DesktopWindowInfo> activeWindow() = 0;

    // The implementation in use: the X11 one, or the fake when the platform runs on fakes.
    static WindowListService& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<WindowListService> service);
};
