#include "Windows/FakeWindowFrameService.h"

#include <QWindow>

std::optional<QRect> FakeWindowFrameService::globalFrame(QWindow* window)
{
    if (!window)
        return std::nullopt;
    const auto scripted = frames.constFind(window);
    if (scripted != frames.constEnd())
        return *scripted;
    if (!window->isVisible())
        return std::nullopt;
    return window->geometry();
}

void FakeWindowFrameService::moveQuietly(QWindow* window, const QPoint& topLeft)
{
    if (!window)
        return;
    if (!quietWindows.contains(window))
        quietWindows.append(window);
    window->setPosition(topLeft);
}

void FakeWindowFrameService::moveUnheard(QWindow* window, const QPoint& topLeft)
{
    if (!window)
        return;
    if (!unheardWindows.contains(window))
        unheardWindows.append(window);
    moveQuietly(window, topLeft);
}

void FakeWindowFrameService::moveUnheardWithNextFlush(QWindow* window, const QPoint& topLeft)
{
    moveUnheard(window, topLeft);
}

void FakeWindowFrameService::resumeNotices(QWindow* window)
{
    unheardWindows.removeAll(window);
}
