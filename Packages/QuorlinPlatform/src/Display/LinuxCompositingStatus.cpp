#include "Display/LinuxCompositingStatus.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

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

class LinuxCompositingStatus::Watch : public QAbstractNativeEventFilter {
public:
    Watch(xcb_connection_t* connection, xcb_atom_t selection, uint8_t firstEvent)
        : selection_(selection)
        , firstEvent_(firstEvent)
    {
        Q_UNUSED(connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Watch() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection == selection_) {
            // Told after the event is handled, never from inside Qt's event dispatch.
            QTimer::singleShot(0, qApp, [] { CompositingStatus::announceChange(); });
        }
        return false;
    }

private:
    xcb_atom_t selection_;
    uint8_t firstEvent_;
};

LinuxCompositingStatus::LinuxCompositingStatus() = default;
LinuxCompositingStatus::~LinuxCompositingStatus() = default;

void LinuxCompositingStatus::startWatching()
{
    xcb_connection_t* connection = applicationConnection();
    if (!connection || watch_)
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return;
    std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
    const xcb_atom_t selection = selectionAtom(connection, false);
    const xcb_screen_t* screen = nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it)) {
        if (i == displayScreen())
            screen = it.data;
    }
    if (selection == XCB_ATOM_NONE || !screen)
        return;
    xcb_xfixes_select_selection_input(connection, screen->root, selection,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(connection);
    watch_ = std::make_unique<Watch>(connection, selection, extension->first_event);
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
