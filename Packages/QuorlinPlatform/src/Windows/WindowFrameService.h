#pragma once

#include <QRect>

#include <memory>
#include <optional>

class QWindow;

// Where the display server really has one of our windows, in global coordinates (device-
// independent pixels). Qt knows this for its ordinary top-level windows, but not for a window that
// another client has taken into its own (the tray embeds the status icon's window): Qt then
// reports the position inside the tray.
class WindowFrameService {
public:
    virtual ~WindowFrameService() = default;

    // The window's rectangle on the screen, or none when the window is not created or not mapped.
    virtual std::optional<QRect> globalFrame(QWindow* window) = 0;

    // The implementation in use: the X11 one, or the fake when the platform runs on fakes.
    static WindowFrameService& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<WindowFrameService> service);
};
