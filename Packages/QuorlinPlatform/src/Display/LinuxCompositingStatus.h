#pragma once

#include <QuorlinPlatform/Display/CompositingStatus.h>

#include <memory>

class X11SelectionOwnerWatch;

// Asks the X server whether the compositing-manager selection (_NET_WM_CM_S<screen>) has an owner,
// over the application's own X connection. Off X (no xcb platform) the answer is true: there is no
// screen to show black on, and offscreen rendering blends anyway.
class LinuxCompositingStatus : public CompositingStatus {
public:
    LinuxCompositingStatus();
    ~LinuxCompositingStatus() override;
    bool isCompositingManagerRunning() override;

protected:
    // XFixes reports every change of the selection's owner; each becomes an announcement.
    void startWatching() override;

private:
    std::unique_ptr<X11SelectionOwnerWatch> watch_;
};
