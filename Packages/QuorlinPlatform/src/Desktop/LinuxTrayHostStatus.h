#pragma once

#include <QuorlinPlatform/Desktop/TrayHostStatus.h>

#include <memory>

class X11SelectionOwnerWatch;

// Follows the owner of the system tray selection (_NET_SYSTEM_TRAY_S<screen>) over an X
// connection of its own: XFixes reports each new owner and each owner that ended. Off X (no xcb
// platform) nothing is watched.
class LinuxTrayHostStatus : public TrayHostStatus {
public:
    LinuxTrayHostStatus();
    ~LinuxTrayHostStatus() override;
    bool announcesChanges() override;

protected:
    void startWatching() override;

private:
    std::unique_ptr<X11SelectionOwnerWatch> watch_;
};
