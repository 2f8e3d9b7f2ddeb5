#pragma once

#include <QuorlinPlatform/Windows/WindowStackingService.h>

#include <QList>
#include <QWidget>
#include <QWindow>

// Whether `top` lies above `below` on the X server now.
inline bool liesAbove(QWidget* top, QWidget* below)
{
    if (!top || !below || !top->windowHandle() || !below->windowHandle())
        return false;
    const QList<QWindow*> both { below->windowHandle(), top->windowHandle() };
    return WindowStackingService::shared().stackingOrder(both) == both;
}
