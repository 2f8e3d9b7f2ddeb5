#include "Windows/FakeWindowStackingService.h"

void FakeWindowStackingService::setKeepAbove(QWindow* window, bool above)
{
    keptAbove.insert(window, above);
}

void FakeWindowStackingService::setOnAllWorkspaces(QWindow* window, bool all)
{
    onAllWorkspaces.insert(window, all);
}

void FakeWindowStackingService::setSkipTaskbar(QWindow* window, bool skip)
{
    skippingTaskbar.insert(window, skip);
}

bool FakeWindowStackingService::isSkippingTaskbar(QWindow* window)
{
    return skippingTaskbar.value(window, false);
}

bool FakeWindowStackingService::restack(const QList<QWindow*>& bottomToTop, int underDesktopPanels)
{
    restackCalls.append(bottomToTop);
    restackUnderPanels.append(underDesktopPanels);
    for (QWindow* window : bottomToTop) {
        order_.removeAll(window);
        order_.append(window);
    }
    return false;
}

void FakeWindowStackingService::activate(QWindow* window)
{
    activated.append(window);
}

bool FakeWindowStackingService::isKeptAbove(QWindow* window)
{
    return keptAbove.value(window, false);
}

bool FakeWindowStackingService::isOverrideRedirect(QWindow* window)
{
    return window && window->flags().testFlag(Qt::X11BypassWindowManagerHint);
}

QList<QWindow*> FakeWindowStackingService::stackingOrder(const QList<QWindow*>& windows)
{
    QList<QWindow*> result;
    for (QWindow* window : order_) {
        if (windows.contains(window) && window->isVisible())
            result.append(window);
    }
    return result;
}

void FakeWindowStackingService::activateForeign(quint32 windowId)
{
    activatedForeign.append(windowId);
}

void FakeWindowStackingService::setInputRegion(QWindow* window, const std::optional<QRegion>& region)
{
    inputRegions.insert(window, region);
}

void FakeWindowStackingService::takeOneEventPerPointerMove(QWindow* window)
{
    if (window && !oneEventPerMove.contains(window))
        oneEventPerMove << window;
}

bool FakeWindowStackingService::takesOneEventPerPointerMove(QWindow* window)
{
    return window && oneEventPerMove.contains(window);
}
