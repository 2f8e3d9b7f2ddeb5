#include "Windows/HiddenWindowMemory.h"

#include <QBackingStore>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <malloc.h>

HiddenWindowMemory::HiddenWindowMemory(QObject* parent)
    : QObject(parent)
{
    trimTimer_.setSingleShot(true);
    trimTimer_.setInterval(1000);
    connect(&trimTimer_, &QTimer::timeout, this, [] {
        // Rendered icons and style pieces of the windows that hid are made again when one shows.
        QPixmapCache::clear();
        // The font engines of this thread go, with their glyph caches and the font files they
        // mapped (the pages of the Hangul glyphs the panel drew, several MB): every font finds
        // its engine again when it next draws. Engines still in use elsewhere stay alive.
        QFont::cleanup();
        malloc_trim(0);
    });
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

bool HiddenWindowMemory::canRelease(const QWidget* window)
{
    if (!window || !window->isWindow() || window->isVisible())
        return false;
    // Resizing a backing store whose native window is gone makes Qt create the native window
    // again, on the screen the window last knew. A closed window has lost its native window (it
    // is on its way out, or shows again through the ordinary path), and the screen of a display
    // that was just unplugged is no longer one to create anything on.
    const QWindow* handle = window->windowHandle();
    if (!handle || !handle->handle())
        return false;
    QScreen* screen = handle->screen();
    return screen && QGuiApplication::screens().contains(screen);
}

void HiddenWindowMemory::release(QWidget* window)
{
    if (!canRelease(window))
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
