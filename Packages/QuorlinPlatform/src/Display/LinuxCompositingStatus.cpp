#include "Display/LinuxCompositingStatus.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

namespace {

xcb_connection_t* applicationConnection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The screen number of DISPLAY (":0.1" → 1; Qt connects to the default screen).
int displayScreen()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    return dot > display.lastIndexOf(':') ? display.mid(dot + 1).toInt() : 0;
}

// The compositing-manager selection of our screen; none when it was never named.
xcb_atom_t selectionAtom(xcb_connection_t* connection, bool onlyIfExists)
{
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(displayScreen());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, onlyIfExists ? 1 : 0, static_cast<uint16_t>(name.size()), name.constData()),
            nullptr),
        &std::free);
    return atom ? atom->atom : XCB_ATOM_NONE;
}

} // namespace

// A connection of its own to the X server, read on the GUI thread when it has something: XFixes
// tells it each time the compositing selection changes owner. Qt's own connection is left alone.
class LinuxCompositingStatus::Watch {
public:
    Watch()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_xfixes_id);
        if (!extension || !extension->present)
            return;
        std::free(xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr));
        firstEvent_ = extension->first_event;
        selection_ = selectionAtom(connection_, false);
        const xcb_screen_t* screen = nullptr;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; it.rem; ++i, xcb_screen_next(&it)) {
            if (i == displayScreen())
                screen = it.data;
        }
        if (selection_ == XCB_ATOM_NONE || !screen)
            return;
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
        if (xcb_connection_has_error(connection_))
            notifier_->setEnabled(false);
        if (changed)
            CompositingStatus::announceChange();
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    uint8_t firstEvent_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

LinuxCompositingStatus::LinuxCompositingStatus() = default;
LinuxCompositingStatus::~LinuxCompositingStatus() = default;

void LinuxCompositingStatus::startWatching()
{
    // Only where the application itself runs on X.
    if (!applicationConnection() || watch_)
        return;
    watch_ = std::make_unique<Watch>();
}

bool LinuxCompositingStatus::isCompositingManagerRunning()
{
    xcb_connection_t* connection = applicationConnection();
    if (!connection)
        return true;
    const xcb_atom_t atom = selectionAtom(connection, true);
    if (atom == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}
