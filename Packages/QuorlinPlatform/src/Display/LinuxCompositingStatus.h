#pragma once

#include <QuorlinPlatform/Display/CompositingStatus.h>

// Asks the X server whether the compositing-manager selection (_NET_WM_CM_S<screen>) has an owner,
// over the application's own X connection. Off X (no xcb platform) the answer is true: there is no
// screen to show black on, and offscreen rendering blends anyway.
class LinuxCompositingStatus : public CompositingStatus {
public:
    bool isCompositingManagerRunning() override;
};
