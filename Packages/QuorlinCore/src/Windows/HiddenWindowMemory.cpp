#include "Windows/HiddenWindowMemory.h"

#include <QBackingStore>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <malloc.h>

HiddenWindowMemory::HiddenWindowMemory(QObject* parent)
    : QObject(parent)
{
    trimTimer_.setSingleShot(true);
    trimTimer_.setInterval(1000);
    connect(&trimTimer_, &QTimer::timeout, this, [] { malloc_trim(0); });
}

void HiddenWindowMemory::watch(QObject* application)
{
    if (!application || application->findChild<HiddenWindowMemory*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new HiddenWindowMemory(application));
}

void HiddenWindowMemory::unwatch(QObject* application)
{
    if (application)
        delete application->findChild<HiddenWindowMemory*>(QString(), Qt::FindDirectChildrenOnly);
}

void HiddenWindowMemory::release(QWidget* window)
{
    if (!window || !window->isWindow() || window->isVisible())
        return;
    QBackingStore* store = window->backingStore();
    if (!store || store->size().width() * store->size().height() <= 1)
        return;
    store->resize(QSize(1, 1));
}

bool HiddenWindowMemory::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            // After the hide has run its course (a handler may show the window again at once).
            QTimer::singleShot(0, widget, [window = QPointer<QWidget>(widget)] { release(window); });
            trimTimer_.start();
        }
    }
    return QObject::eventFilter(watched, event);
}
