#include "Windows/PointerWindowMark.h"

#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

#include <QEvent>
#include <QWidget>

void PointerWindowMark::mark(QWidget* window)
{
    if (window && !window->findChild<PointerWindowMark*>(QString(), Qt::FindDirectChildrenOnly))
        new PointerWindowMark(window);
}

PointerWindowMark::PointerWindowMark(QWidget* window)
    : QObject(window)
    , window_(window)
{
    window->installEventFilter(this);
    follow();
}

PointerWindowMark::~PointerWindowMark()
{
    if (registered_)
        DisplayFrameSource::unregisterPointerWindow(registered_);
}

bool PointerWindowMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show))
        follow();
    return QObject::eventFilter(watched, event);
}

void PointerWindowMark::follow()
{
    const auto id = quint32(window_->internalWinId());
    if (id == registered_)
        return;
    if (registered_)
        DisplayFrameSource::unregisterPointerWindow(registered_);
    registered_ = id;
    if (id)
        DisplayFrameSource::registerPointerWindow(id);
}
