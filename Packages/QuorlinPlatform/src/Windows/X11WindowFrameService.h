#pragma once

#include <QuorlinPlatform/Windows/WindowFrameService.h>

// Asks the X server where the window's origin lies relative to the root window.
class X11WindowFrameService : public WindowFrameService {
public:
    std::optional<QRect> globalFrame(QWindow* window) override;
};
