#include "Windows/ToolWindowMark.h"

#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

#include <QEvent>
#include <QWidget>

bool ToolWindowMark::isLessonTool(Kind kind)
{
    switch (kind) {
    case Kind::pointerOverlay:
    case Kind::halo:
    case Kind::magnifier:
    case Kind::drawingCanvas:
    case Kind::lectureBackdrop:
        return true;
    }
    return false;
}

bool ToolWindowMark::showsPointer(Kind kind)
{
    switch (kind) {
    case Kind::pointerOverlay:
    case Kind::halo:
    case Kind::magnifier:
        return true;
    case Kind::drawingCanvas:
    case Kind::lectureBackdrop:
        return false;
    }
    return false;
}

void ToolWindowMark::mark(QWidget* window, Kind kind)
{
    if (window && !window->findChild<ToolWindowMark*>(QString(), Qt::FindDirectChildrenOnly))
        new ToolWindowMark(window, kind);
}

ToolWindowMark::ToolWindowMark(QWidget* window, Kind kind)
    : QObject(window)
    , window_(window)
    , kind_(kind)
{
    window->installEventFilter(this);
    follow();
}

ToolWindowMark::~ToolWindowMark()
{
    if (registered_)
        unregisterId(registered_);
}

bool ToolWindowMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show))
        follow();
    return QObject::eventFilter(watched, event);
}

void ToolWindowMark::follow()
{
    const auto id = quint32(window_->internalWinId());
    if (id == registered_)
        return;
    if (registered_)
        unregisterId(registered_);
    registered_ = id;
    if (id)
        registerId(id);
}

void ToolWindowMark::registerId(quint32 id) const
{
    if (showsPointer(kind_))
        DisplayFrameSource::registerPointerWindow(id);
    if (isLessonTool(kind_))
        DisplayFrameSource::registerLessonToolWindow(id);
}

void ToolWindowMark::unregisterId(quint32 id) const
{
    if (showsPointer(kind_))
        DisplayFrameSource::unregisterPointerWindow(id);
    if (isLessonTool(kind_))
        DisplayFrameSource::unregisterLessonToolWindow(id);
}
