#include "Capture/OwnWindowRegistry.h"

OwnWindowRegistry& OwnWindowRegistry::shared()
{
    static OwnWindowRegistry registry;
    return registry;
}

void OwnWindowRegistry::insertInto(QSet<quint32>& set, quint32 windowId)
{
    if (windowId == 0)
        return;
    QMutexLocker lock(&mutex_);
    set.insert(windowId);
}

void OwnWindowRegistry::removeFrom(QSet<quint32>& set, quint32 windowId)
{
    QMutexLocker lock(&mutex_);
    set.remove(windowId);
}

QSet<quint32> OwnWindowRegistry::copyOf(const QSet<quint32>& set) const
{
    QMutexLocker lock(&mutex_);
    return set;
}

void OwnWindowRegistry::add(quint32 windowId) { insertInto(windows_, windowId); }
void OwnWindowRegistry::remove(quint32 windowId) { removeFrom(windows_, windowId); }
QSet<quint32> OwnWindowRegistry::windows() const { return copyOf(windows_); }
void OwnWindowRegistry::addPointerWindow(quint32 windowId) { insertInto(pointerWindows_, windowId); }
void OwnWindowRegistry::removePointerWindow(quint32 windowId) { removeFrom(pointerWindows_, windowId); }
QSet<quint32> OwnWindowRegistry::pointerWindows() const { return copyOf(pointerWindows_); }
void OwnWindowRegistry::addLessonToolWindow(quint32 windowId) { insertInto(lessonToolWindows_, windowId); }
void OwnWindowRegistry::removeLessonToolWindow(quint32 windowId) { removeFrom(lessonToolWindows_, windowId); }
QSet<quint32> OwnWindowRegistry::lessonToolWindows() const { return copyOf(lessonToolWindows_); }

bool OwnWindowRegistry::isPointerWindow(quint32 windowId) const
{
    QMutexLocker lock(&mutex_);
    return pointerWindows_.contains(windowId);
}

void OwnWindowRegistry::beginRecordingOfLessonTools(const QSet<quint32>& kept)
{
    QMutexLocker lock(&mutex_);
    ++lessonToolRecordings_;
    keptByRecording_ = kept;
}

void OwnWindowRegistry::endRecordingOfLessonTools()
{
    QMutexLocker lock(&mutex_);
    if (lessonToolRecordings_ > 0 && --lessonToolRecordings_ == 0)
        keptByRecording_.clear();
}

std::optional<QSet<quint32>> OwnWindowRegistry::keptByRecordingOfLessonTools() const
{
    QMutexLocker lock(&mutex_);
    if (lessonToolRecordings_ == 0)
        return std::nullopt;
    return keptByRecording_;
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
