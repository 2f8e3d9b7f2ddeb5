#include "Desktop/LinuxTrayHostStatus.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

namespace {

bool applicationRunsOnX()
{
    return qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
}

} // namespace

// A connection of its own to the X server, read on the GUI thread when it has something: XFixes
// tells it each time the tray selection changes owner. Qt's own connection is left alone.
class LinuxTrayHostStatus::Watch {
public:
    Watch()
    {
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_xfixes_id);
        if (!extension || !extension->present)
            return;
        std::free(xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr));
        firstEvent_ = extension->first_event;
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection_,
                xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr),
            &std::free);
        const xcb_screen_t* screen = nullptr;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; it.rem; ++i, xcb_screen_next(&it)) {
            if (i == screenNumber)
                screen = it.data;
        }
        if (!atom || atom->atom == XCB_ATOM_NONE || !screen)
            return;
        selection_ = atom->atom;
        xcb_xfixes_select_selection_input(connection_, screen->root, selection_,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(connection_);
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
    }
    ~Watch()
    {
        notifier_.reset();
        xcb_disconnect(connection_);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    bool isWatching() const { return notifier_ && notifier_->isEnabled(); }

private:
    void drain()
    {
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY
                && reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event)->selection == selection_)
                changed = true;
            std::free(event);
        }
        // A broken connection announces once more: whoever relied on it looks for itself again.
        if (xcb_connection_has_error(connection_)) {
            notifier_->setEnabled(false);
            changed = true;
        }
        if (changed)
            TrayHostStatus::announceChange();
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    uint8_t firstEvent_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

LinuxTrayHostStatus::LinuxTrayHostStatus() = default;
LinuxTrayHostStatus::~LinuxTrayHostStatus() = default;

void LinuxTrayHostStatus::startWatching()
{
    if (!applicationRunsOnX() || watch_)
        return;
    watch_ = std::make_unique<Watch>();
}

bool LinuxTrayHostStatus::announcesChanges()
{
    return watch_ && watch_->isWatching();
}
