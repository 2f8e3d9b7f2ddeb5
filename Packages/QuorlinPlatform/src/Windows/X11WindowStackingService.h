#pragma once

#include <QuorlinPlatform/Windows/WindowStackingService.h>

// Carries window levels out on an X11 display through the EWMH protocol: _NET_WM_STATE for the
// "above" layer and stickiness, _NET_RESTACK_WINDOW and _NET_ACTIVE_WINDOW (as a pager, which
// window managers obey) for managed windows, and plain ConfigureWindow for override-redirect
// windows, which no manager stacks. Without an X11 connection (another Qt platform) every
// request does nothing and every query answers "no".
class X11WindowStackingService : public WindowStackingService {
public:
    void setKeepAbove(QWindow* window, bool above) override;
    void setOnAllWorkspaces(QWindow* window, bool all) override;
    void setSkipTaskbar(QWindow* window, bool skip) override;
    bool restack(const QList<QWindow*>& bottomToTop, int underDesktopPanels) override;
    void activate(QWindow* window) override;
    void activateForeign(quint32 windowId) override;
    void setInputRegion(QWindow* window, const std::optional<QRegion>& region) override;
    void takeOneEventPerPointerMove(QWindow* window) override;

    bool isKeptAbove(QWindow* window) override;
    bool isOverrideRedirect(QWindow* window) override;
    bool isSkippingTaskbar(QWindow* window) override;
    bool takesOneEventPerPointerMove(QWindow* window) override;
    QList<QWindow*> stackingOrder(const QList<QWindow*>& windows) override;
};
