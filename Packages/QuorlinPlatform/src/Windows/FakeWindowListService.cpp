#include "Windows/FakeWindowListService.h"

QList<DesktopWindowInfo> FakeWindowListService::windowsFrontToBack()
{
    QMutexLocker lock(&mutex_);
    return windows_;
}

std::optional<DesktopWindowInfo> FakeWindowListService::activeWindow()
{
    QMutexLocker lock(&mutex_);
    return active_;
}

void FakeWindowListService::setWindows(const QList<DesktopWindowInfo>& windows)
{
    QMutexLocker lock(&mutex_);
    windows_ = windows;
}

void FakeWindowListService::setActiveWindowId(quint32 id)
{
    QMutexLocker lock(&mutex_);
    if (id == 0) {
        active_.reset();
        return;
    }
    for (const DesktopWindowInfo& window : windows_) {
        if (window.id == id) {
            active_ = window;
            return;
        }
    }
    DesktopWindowInfo bare;
    bare.id = id;
    active_ = bare;
}

void FakeWindowListService::setActiveWindow(const DesktopWindowInfo& window)
{
    QMutexLocker lock(&mutex_);
    active_ = window;
}

std::optional<QList<DesktopWindowInfo>> FakeWindowListService::queryWindowsFrontToBack(QString* failure)
{
    QMutexLocker lock(&mutex_);
    if (!queryFailure_.isEmpty()) {
        if (failure)
            *failure = queryFailure_;
        return std::nullopt;
    }
    return windows_;
}

void FakeWindowListService::setQueryFailure(const QString& reason)
{
    QMutexLocker lock(&mutex_);
    queryFailure_ = reason;
}
