#include "Screens/LinuxDisplayService.h"

#include "Screens/RandrDisplayReader.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Qt's global pixels for a display Qt also shows (same name): Qt's own geometry, which accounts
// for its scale factor. Displays Qt does not show keep their X pixels.
QList<DisplayInfo> inQtPixels(QList<DisplayInfo> displays)
{
    if (!qGuiApp)
        return displays;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (DisplayInfo& display : displays) {
        for (const QScreen* screen : screens) {
            if (screen->name() == display.name) {
                display.geometry = screen->geometry();
                break;
            }
        }
    }
    return displays;
}

} // namespace

LinuxDisplayService::LinuxDisplayService(const QByteArray& displayName)
{
    changeTimer_.setSingleShot(true);
    changeTimer_.setInterval(0);
    connect(&changeTimer_, &QTimer::timeout, this, &DisplayService::displaysChanged);

    const RandrConnection opened = RandrConnection::open(displayName);
    connection_ = opened.connection;
    if (!connection_)
        return;
    root_ = opened.root;
    hasRandr_ = opened.hasRandr;
    hasMonitors_ = opened.hasMonitors;
    randrFirstEvent_ = opened.firstEvent;
    if (hasRandr_) {
        xcb_randr_select_input(connection_, root_,
            XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE
                | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY
                | XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE);
        // Monitors set up or removed with `xrandr --setmonitor`/`--delmonitor` send no RandR
        // event; the server announces them as a configure notification of the root window.
        const std::uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootEvents);
        xcb_flush(connection_);
        notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &LinuxDisplayService::readEvents);
    }

    // Qt updates its screens from its own connection; announce that too, so that a listener that
    // maps QScreens to displays sees Qt's new list.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::screenAdded, this, &LinuxDisplayService::forgetDisplays);
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, &LinuxDisplayService::forgetDisplays);
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &LinuxDisplayService::forgetDisplays);
    }
}

LinuxDisplayService::~LinuxDisplayService()
{
    delete notifier_;
    if (connection_)
        xcb_disconnect(connection_);
}

bool LinuxDisplayService::isConnected() const
{
    return connection_ != nullptr;
}

QList<DisplayInfo> LinuxDisplayService::displays()
{
    return inQtPixels(cachedDisplays(false));
}

std::optional<DisplayInfo> LinuxDisplayService::displayForScreen(const QScreen* screen)
{
    if (!screen)
        return std::nullopt;
    // Asked at every move of the pointer: the answer stands while the list stands and Qt shows the
    // screen under the same name at the same place.
    const QString name = screen->name();
    const QRect geometry = screen->geometry();
    quint64 generation = 0;
    {
        QMutexLocker lock(&mutex_);
        for (const Matched& known : matched_) {
            if (known.screen == screen && known.name == name && known.geometry == geometry)
                return known.display;
        }
        generation = matchedGeneration_;
    }
    if (auto display = matchScreen(displays(), screen)) {
        QMutexLocker lock(&mutex_);
        // Not an answer from a list that was forgotten meanwhile.
        if (generation != matchedGeneration_)
            return display;
        std::erase_if(matched_, [screen](const Matched& known) { return known.screen == screen; });
        matched_.push_back({ screen, name, geometry, *display });
        return display;
    }
    // Qt may have seen a change before our connection did: read the server again once.
    return matchScreen(inQtPixels(cachedDisplays(true)), screen);
}

QList<DisplayInfo> LinuxDisplayService::cachedDisplays(bool refresh)
{
    if (!hasRandr_ || xcb_connection_has_error(connection_))
        return {};
    QMutexLocker lock(&mutex_);
    if (refresh || !cache_) {
        // Without a list there are no matches to forget (they went with it).
        if (cache_)
            forgetMatches();
        cache_ = RandrDisplayReader(connection_, root_, hasMonitors_).read().value_or(QList<DisplayInfo>());
        // Replies may have pulled change events off the socket into xcb's queue, where the socket
        // notifier no longer sees them.
        QMetaObject::invokeMethod(this, &LinuxDisplayService::readEvents, Qt::QueuedConnection);
    }
    return *cache_;
}

void LinuxDisplayService::readEvents()
{
    if (!connection_ || lost_)
        return;
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const int type = event->response_type & 0x7f;
        if (type == randrFirstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrFirstEvent_ + XCB_RANDR_NOTIFY
            || type == XCB_CONFIGURE_NOTIFY)
            changed = true;
        std::free(event);
    }
    if (xcb_connection_has_error(connection_)) {
        // The server went away: no displays, and nothing more to follow.
        lost_ = true;
        notifier_->setEnabled(false);
        {
            QMutexLocker lock(&mutex_);
            cache_ = QList<DisplayInfo>();
            forgetMatches();
        }
        scheduleChange();
    } else if (changed) {
        forgetDisplays();
    }
}

void LinuxDisplayService::forgetDisplays()
{
    {
        QMutexLocker lock(&mutex_);
        if (!lost_)
            cache_.reset();
        forgetMatches();
    }
    scheduleChange();
}

void LinuxDisplayService::forgetMatches()
{
    matched_.clear();
    ++matchedGeneration_;
}

void LinuxDisplayService::scheduleChange()
{
    changeTimer_.start();
}
