#pragma once

#include <QuorlinPlatform/Windows/WindowListService.h>

#include <QMutex>

// Windows a test scripts: `windows` front-most first, and the active one by id.
class FakeWindowListService : public WindowListService {
public:
    QList<DesktopWindowInfo> windowsFrontToBack() override;
    std::optional<DesktopWindowInfo> activeWindow() override;

    void setWindows(const QList<DesktopWindowInfo>& windows);
    // 0: no active window. An id that is not in `windows` is still reported, with only its id.
    void setActiveWindowId(quint32 id);
    // Reports this window as the active one whether or not it is listed.
    void setActiveWindow(const DesktopWindowInfo& window);

private:
    QMutex mutex_;
    QList<DesktopWindowInfo> windows_;
    std::optional<DesktopWindowInfo> active_;
};
