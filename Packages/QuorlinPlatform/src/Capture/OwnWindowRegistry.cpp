#include "Capture/OwnWindowRegistry.h"

OwnWindowRegistry& OwnWindowRegistry::shared()
{
    static OwnWindowRegistry registry;
    return registry;
}

void OwnWindowRegistry::add(quint32 windowId)
{
    if (windowId == 0)
        return;
    QMutexLocker lock(&mutex_);
    windows_.insert(windowId);
}

void OwnWindowRegistry::remove(quint32 windowId)
{
    QMutexLocker lock(&mutex_);
    windows_.remove(windowId);
}

QSet<quint32> OwnWindowRegistry::windows() const
{
    QMutexLocker lock(&mutex_);
    return windows_;
}

void OwnWindowRegistry::addPointerWindow(quint32 windowId)
{
    if (windowId == 0)
        return;
    QMutexLocker lock(&mutex_);
    pointerWindows_.insert(windowId);
}

void OwnWindowRegistry::removePointerWindow(quint32 windowId)
{
    QMutexLocker lock(&mutex_);
    pointerWindows_.remove(windowId);
}

QSet<quint32> OwnWindowRegistry::pointerWindows() const
{
    QMutexLocker lock(&mutex_);
    return pointerWindows_;
}

bool OwnWindowRegistry::isPointerWindow(quint32 windowId) const
{
    QMutexLocker lock(&mutex_);
    return pointerWindows_.contains(windowId);
}

void OwnWindowRegistry::addClientRange(quint32 base, quint32 mask)
{
    if (mask == 0)
        return;
    QMutexLocker lock(&mutex_);
    for (const Range& range : ranges_) {
        if (range.base == base && range.mask == mask)
            return;
    }
    ranges_.append({ base, mask });
}

bool OwnWindowRegistry::isInOwnClientRange(quint32 windowId) const
{
    QMutexLocker lock(&mutex_);
    for (const Range& range : ranges_) {
        if ((windowId & ~range.mask) == range.base)
            return true;
    }
    return false;
}
