#pragma once

#include <QuorlinPlatform/Desktop/TrayHostStatus.h>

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
    class Watch;
    std::unique_ptr<Watch> watch_;
};
