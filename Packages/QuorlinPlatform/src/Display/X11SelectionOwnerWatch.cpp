#include "Display/X11SelectionOwnerWatch.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

struct X11SelectionOwnerWatch::Impl {
    std::function<void()> changed;
    xcb_connection_t* connection = nullptr;
    xcb_atom_t selection = XCB_ATOM_NONE;
    uint8_t firstEvent = 0;
    std::unique_ptr<QSocketNotifier> notifier;

    void drain()
    {
        bool moved = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == firstEvent + XCB_XFIXES_SELECTION_NOTIFY
                && reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event)->selection == selection)
                moved = true;
            std::free(event);
        }
        if (xcb_connection_has_error(connection)) {
            notifier->setEnabled(false);
            moved = true;
        }
        if (moved && changed)
            changed();
    }
};

X11SelectionOwnerWatch::X11SelectionOwnerWatch(const QByteArray& prefix, std::function<void()> changed)
    : d(std::make_unique<Impl>())
{
    d->changed = std::move(changed);
    int screenNumber = 0;
    d->connection = xcb_connect(nullptr, &screenNumber);
    xcb_connection_t* c = d->connection;
    if (xcb_connection_has_error(c))
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return;
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    d->firstEvent = extension->first_event;
    const QByteArray name = prefix + QByteArray::number(screenNumber);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr),
        &std::free);
    const xcb_screen_t* screen = nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it)) {
        if (i == screenNumber)
            screen = it.data;
    }
    if (!atom || atom->atom == XCB_ATOM_NONE || !screen)
        return;
    d->selection = atom->atom;
    xcb_xfixes_select_selection_input(c, screen->root, d->selection,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    Impl* impl = d.get();
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, d->notifier.get(), [impl] { impl->drain(); });
}

X11SelectionOwnerWatch::~X11SelectionOwnerWatch()
{
    d->notifier.reset();
    xcb_disconnect(d->connection);
}

bool X11SelectionOwnerWatch::isWatching() const
{
    return d->notifier && d->notifier->isEnabled();
}
