#pragma once

#include <QuorlinPlatform/Windows/WindowStackingService.h>

#include <QHash>
#include <QPointer>
#include <QWindow>

// Remembers what it was asked; the stacking order is the order of the latest raises.
class FakeWindowStackingService : public WindowStackingService {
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

    QHash<QWindow*, bool> keptAbove;
    QHash<QWindow*, bool> onAllWorkspaces;
    QHash<QWindow*, bool> skippingTaskbar;
    QList<QList<QWindow*>> restackCalls;
    // How many windows of each restack call stay under the desktop's panels.
    QList<int> restackUnderPanels;
    QList<QPointer<QWindow>> activated;
    QList<quint32> activatedForeign;
    QHash<QWindow*, std::optional<QRegion>> inputRegions;
    QList<QPointer<QWindow>> oneEventPerMove;

private:
    // Every window ever raised, bottom first.
    QList<QWindow*> order_;
};
