#include "Input/LinuxGlobalInputMonitor.h"

#include "Input/KeyPositionTable.h"
#include "Input/SmoothScrollAccumulator.h"
#include "Input/XkbKeyboard.h"
#include "Platform/XcbReply.h"

#include <QAbstractEventDispatcher>
#include <QSet>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>
#include <cstdlib>

namespace {
using MonitorClock = std::chrono::steady_clock;

// Pointer moves are reported at most once a display frame: a mouse reports up to a thousand times
// a second, and every report would wake the application and cost a round trip to the server.
constexpr auto motionInterval = std::chrono::microseconds(16667);
// While a still pointer is followed and no raw motion arrives, the pointer is read this often: a
// pointer warped by a program (a remote desktop, a tablet driver, xdotool) reaches the raw input
// stream without a move.
constexpr auto quietPointerInterval = std::chrono::milliseconds(200);
// A pointer that has not changed place for this long is at rest (a teacher talking, the machine
// left alone): it is read at first only every `restingPointerInterval`, so that a resting desktop
// costs one wake a second instead of five. The first move or warp seen brings the quick reads back.
constexpr auto pointerRestsAfter = std::chrono::seconds(2);
constexpr auto restingPointerInterval = std::chrono::milliseconds(1000);
// The longer the pointer rests, the less often it is read: every tenth of the time it has rested,
// but at least every `longestRestingPointerInterval`. An application left in the tray for an hour
// then wakes once in a few seconds, and a warp after a rest of a minute still shows within a few.
constexpr int restingReadsPerRest = 10;
constexpr auto longestRestingPointerInterval = std::chrono::milliseconds(4000);
// In the second half of the wait for a read of the resting pointer, the read is asked for as the
// application's event loop goes to sleep (it wakes about once a second for the tray's mascot), and
// its answer is taken as the loop goes to sleep again: neither this thread nor the application
// wakes for it, and a read comes at most half its interval sooner.
constexpr int earlyReadShare = 2;
// While the application's sleeps answer the reads of the resting pointer, the thread reads it
// itself only when none came for this many of their intervals (the application stopped waking).
constexpr int sleepingReadsShare = 3;

// How long to wait before reading a still pointer again, after it has not changed place for
// `rested`.
std::chrono::milliseconds stillPointerInterval(MonitorClock::duration rested)
{
    if (rested < pointerRestsAfter)
        return quietPointerInterval;
    const auto share = std::chrono::duration_cast<std::chrono::milliseconds>(rested / restingReadsPerRest);
    return std::clamp<std::chrono::milliseconds>(share, restingPointerInterval, longestRestingPointerInterval);
}

// The server made this pointer event up from another one of the same device (a wheel press from
// scroll valuators, or the reverse).
bool isEmulated(uint32_t flags)
{
    return (flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED) != 0;
}

// A moment kept in an atomic: the clock's ticks since its epoch.
MonitorClock::time_point atTicks(int64_t ticks)
{
    return MonitorClock::time_point(MonitorClock::duration(ticks));
}

// A place on the screen in one word, for an atomic.
uint32_t packedPoint(QPoint point)
{
    return (uint32_t(uint16_t(point.x())) << 16) | uint16_t(point.y());
}

int millisecondsUntil(MonitorClock::time_point when)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - MonitorClock::now()).count();
    return int(std::clamp<long long>(left, 0, 60'000));
}

// Asks the server for the XInput events of `mask` (one word of them) from `device` on `window`.
// Unchecked unless `check`.
xcb_void_cookie_t selectXiEvents(
    xcb_connection_t* connection, xcb_window_t window, uint16_t device, uint32_t mask, bool check = false)
{
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection {};
    selection.head.deviceid = device;
    selection.head.mask_len = 1;
    selection.mask = mask;
    return check ? xcb_input_xi_select_events_checked(connection, window, 1, &selection.head)
                 : xcb_input_xi_select_events(connection, window, 1, &selection.head);
}

struct KeyGrabKey {
    xcb_keycode_t keycode;
    uint16_t mask;
    bool operator==(const KeyGrabKey&) const = default;
};

size_t qHash(const KeyGrabKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.keycode, key.mask);
}
} // namespace

// Everything that belongs to the X connection; touched only by the monitor's thread once it runs.
struct LinuxGlobalInputMonitor::Session {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    uint8_t xinputOpcode = 0;
    int wakeFd = -1;
    XkbKeyboard keyboard;
    QHash<KeyGrabKey, GlobalKeyGrab> appliedGrabs;
    QSet<xcb_keycode_t> keysDown;
    bool motionPending = false;
    QPoint lastPointer { -1, -1 };
    SmoothScrollAccumulator scrolls;
    // Whether the server sends this connection the pointer's raw motion.
    bool rawMotionSelected = true;

    ~Session()
    {
        if (connection)
            xcb_disconnect(connection);
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    std::optional<QPoint> pointerPosition() const
    {
        XcbReply<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
        if (!reply)
            return std::nullopt;
        return QPoint(reply->root_x, reply->root_y);
    }

    // The scroll axes of every pointer device (touchpads and smooth wheels scroll through them).
    void loadScrollAxes()
    {
        scrolls.clear();
        XcbReply<xcb_input_xi_query_device_reply_t> reply(
            xcb_input_xi_query_device_reply(
                connection, xcb_input_xi_query_device(connection, XCB_INPUT_DEVICE_ALL), nullptr));
        if (!reply)
            return;
        for (auto devices = xcb_input_xi_query_device_infos_iterator(reply.get()); devices.rem;
             xcb_input_xi_device_info_next(&devices)) {
            const xcb_input_xi_device_info_t* device = devices.data;
            QHash<int, bool> absolute;
            QList<const xcb_input_scroll_class_t*> scrollClasses;
            for (auto classes = xcb_input_xi_device_info_classes_iterator(device); classes.rem;
                 xcb_input_device_class_next(&classes)) {
                const xcb_input_device_class_t* item = classes.data;
                if (item->type == XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR) {
                    const auto* valuator = reinterpret_cast<const xcb_input_valuator_class_t*>(item);
                    absolute.insert(valuator->number, valuator->mode == XCB_INPUT_VALUATOR_MODE_ABSOLUTE);
                } else if (item->type == XCB_INPUT_DEVICE_CLASS_TYPE_SCROLL) {
                    scrollClasses << reinterpret_cast<const xcb_input_scroll_class_t*>(item);
                }
            }
            for (const xcb_input_scroll_class_t* scroll : scrollClasses) {
                const double increment = scroll->increment.integral + scroll->increment.frac / 4294967296.0;
                scrolls.addScrollAxis(device->deviceid, scroll->number,
                    scroll->scroll_type == XCB_INPUT_SCROLL_TYPE_VERTICAL ? SmoothScrollAccumulator::Axis::vertical
                                                                           : SmoothScrollAccumulator::Axis::horizontal,
                    increment, absolute.value(scroll->number, false));
            }
        }
    }

    // Asks the server for the raw input of every master device: keys, buttons and, with
    // `motion`, the pointer's moves. Unchecked unless `check`.
    xcb_void_cookie_t selectRawInput(bool motion, bool check = false)
    {
        rawMotionSelected = motion;
        return selectXiEvents(connection, root, XCB_INPUT_DEVICE_ALL_MASTER,
            XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE
                | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | (motion ? XCB_INPUT_XI_EVENT_MASK_RAW_MOTION : 0),
            check);
    }

    // The valuators of a raw event with their values.
    static QList<std::pair<int, double>> valuatorsOf(const xcb_input_raw_button_press_event_t* raw)
    {
        QList<std::pair<int, double>> values;
        const uint32_t* mask = xcb_input_raw_button_press_valuator_mask(raw);
        const xcb_input_fp3232_t* axis = xcb_input_raw_button_press_axisvalues(raw);
        const int count = xcb_input_raw_button_press_axisvalues_length(raw);
        int next = 0;
        for (int word = 0; word < raw->valuators_len; ++word) {
            for (int bit = 0; bit < 32; ++bit) {
                if (!(mask[word] & (1u << bit)))
                    continue;
                if (next >= count)
                    return values;
                values.append({ word * 32 + bit, axis[next].integral + axis[next].frac / 4294967296.0 });
                ++next;
            }
        }
        return values;
    }

    void releaseGrabs()
    {
        for (auto it = appliedGrabs.constBegin(); it != appliedGrabs.constEnd(); ++it)
            xcb_ungrab_key(connection, it.key().keycode, root, it.key().mask);
        appliedGrabs.clear();
        xcb_flush(connection);
    }
};

LinuxGlobalInputMonitor::LinuxGlobalInputMonitor() = default;

LinuxGlobalInputMonitor::~LinuxGlobalInputMonitor()
{
    stop();
}

std::optional<QPoint> LinuxGlobalInputMonitor::readPointerNow()
{
    // Once the server went away, the monitor reads the pointer itself.
    return m_pointerReader.readNow();
}

GlobalInputMonitor::StartResult LinuxGlobalInputMonitor::start()
{
    if (m_thread.joinable()) {
        if (m_running)
            return StartResult::alreadyRunning;
        // The thread ended on its own (the connection broke): clean up and start afresh.
        m_thread.join();
        m_session.reset();
    }

    auto session = std::make_unique<Session>();
    int screenNumber = 0;
    session->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(session->connection))
        return StartResult::noDisplay;
    xcb_connection_t* c = session->connection;

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return StartResult::noDisplay;
    session->root = screens.data->root;

    // XInput 2.1 or later delivers raw events on the root window whatever grabs are active.
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (!xinput || !xinput->present)
        return StartResult::noRawInput;
    session->xinputOpcode = xinput->major_opcode;
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
        return StartResult::noRawInput;

    XcbReply<xcb_generic_error_t> selectError(xcb_request_check(c, session->selectRawInput(true, true)));
    if (selectError)
        return StartResult::noRawInput;
    // Devices come and go (a touchpad enabled, a mouse plugged in): their scroll axes with them.
    selectXiEvents(c, session->root, XCB_INPUT_DEVICE_ALL,
        XCB_INPUT_XI_EVENT_MASK_HIERARCHY | XCB_INPUT_XI_EVENT_MASK_DEVICE_CHANGED);
    session->loadScrollAxes();

    if (!session->keyboard.setUp(c))
        return StartResult::noRawInput;

    session->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (session->wakeFd < 0)
        return StartResult::noDisplay;

    {
        std::lock_guard lock(m_grabMutex);
        m_grabsChanged = true;
    }
    m_stopRequested = false;
    m_running = true;
    m_earlyReadFrom = 0;
    {
        std::lock_guard lock(m_restingAnswerMutex);
        m_restingAnswer.reset();
    }
    m_lastRestingAnswerAskedAt = 0;
    m_session = std::move(session);
    Session* running = m_session.get();
    m_thread = std::thread([this, running] { run(*running); });
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        m_goingToSleep = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
            &LinuxGlobalInputMonitor::readRestingPointerEarly, Qt::DirectConnection);
    }
    return StartResult::started;
}

void LinuxGlobalInputMonitor::readRestingPointerEarly()
{
    if (!m_running || !m_session || !m_pointerReader.isUsable())
        return;
    if (m_pointerReader.isAsking()) {
        const std::optional<XcbPointerReader::Answer> answer = m_pointerReader.takeAnswer();
        if (!answer)
            return;
        if (answer->position) {
            {
                std::lock_guard lock(m_restingAnswerMutex);
                m_restingAnswer = RestingAnswer { *answer->position, m_restingReadAskedAt };
            }
            m_lastRestingAnswerAskedAt = m_restingReadAskedAt;
            // A program moved the pointer: the thread reports it now. Otherwise the answer waits
            // for the thread's next wake.
            if (packedPoint(*answer->position) != m_lastPointerPacked.load())
                wake();
        }
    }
    const int64_t from = m_earlyReadFrom.load();
    if (!from)
        return;
    // The thread sleeps through the reads answered here: the next one is due a rest's interval
    // after the last, as the thread's own would be.
    const MonitorClock::time_point now = MonitorClock::now();
    const auto interval = stillPointerInterval(now - atTicks(m_lastPointerChange.load()));
    const MonitorClock::time_point due
        = std::max(atTicks(from), atTicks(m_lastRestingAnswerAskedAt) + interval - interval / earlyReadShare);
    if (now < due)
        return;
    m_pointerReader.ask();
    m_restingReadAskedAt = now.time_since_epoch().count();
}

void LinuxGlobalInputMonitor::stop()
{
    disconnect(m_goingToSleep);
    if (!m_thread.joinable())
        return;
    m_stopRequested = true;
    wake();
    m_thread.join();
    m_session.reset();
    m_running = false;
    std::lock_guard lock(m_followMutex);
    m_followed.reset();
    m_heldPointer.reset();
}

void LinuxGlobalInputMonitor::setGrabbedKeys(const QList<GlobalKeyGrab>& grabs)
{
    {
        std::lock_guard lock(m_grabMutex);
        m_wantedGrabs = grabs;
        m_grabsChanged = true;
    }
    wake();
}

bool LinuxGlobalInputMonitor::isKeyDown(quint16 virtualKeyCode) const
{
    std::lock_guard lock(m_keysMutex);
    return m_virtualKeysDown.contains(virtualKeyCode);
}

void LinuxGlobalInputMonitor::setFollowsStillPointer(bool follows)
{
    if (m_followsStillPointer.exchange(follows) != follows && follows) {
        // Quick reads again at first: the pointer may have moved while nobody followed it.
        m_stillPointerFollowingRestarted = true;
        wake();
    }
}

void LinuxGlobalInputMonitor::setPointerMovesReportedElsewhere(bool elsewhere)
{
    if (m_movesReportedElsewhere.exchange(elsewhere) == elsewhere || elsewhere)
        return;
    m_movesHandedBack = true;
    wake();
}

bool LinuxGlobalInputMonitor::movesReportedElsewhere()
{
    if (!m_movesReportedElsewhere.load())
        return false;
    std::lock_guard lock(m_followMutex);
    return !m_followed;
}

bool LinuxGlobalInputMonitor::follow(const FollowedWindow& window)
{
    if (!m_running || window.window == 0 || window.pointerBounds.isEmpty())
        return false;
    {
        std::lock_guard lock(m_followMutex);
        m_followed = window;
    }
    // The thread may not hear the pointer's moves while a window of ours reports them.
    if (m_movesReportedElsewhere.load())
        wake();
    return true;
}

std::optional<QPoint> LinuxGlobalInputMonitor::stopFollowing()
{
    std::unique_lock lock(m_followMutex);
    const bool wasFollowing = std::exchange(m_followed, std::nullopt).has_value();
    const std::optional<QPoint> held = m_heldPointer;
    if (held)
        m_heldPointerWanted = true;
    if (wasFollowing && m_movesUnconfirmed && m_running) {
        // Our moves go to the server on a connection of their own: whatever the caller asks of
        // the window next (park it, move it) must come after them, not overtake them. The thread
        // reads at most a frame late.
        m_confirmationWanted = true;
        wake();
        m_movesConfirmed.wait_for(lock, std::chrono::milliseconds(100), [this] { return !m_movesUnconfirmed; });
    } else if (held) {
        wake();
    }
    return held;
}

void LinuxGlobalInputMonitor::confirmMovesDone(Session& s)
{
    m_confirmationWanted = false;
    // A round trip: the server answers once it has done every request before it.
    std::free(xcb_get_input_focus_reply(s.connection, xcb_get_input_focus(s.connection), nullptr));
    {
        std::lock_guard lock(m_followMutex);
        m_movesUnconfirmed = false;
    }
    m_movesConfirmed.notify_all();
}

bool LinuxGlobalInputMonitor::moveFollowedWindow(Session& s, const QPoint& pointer)
{
    std::lock_guard lock(m_followMutex);
    if (!m_followed) {
        // The pointer is reported as it is: a place held back from the following that ended
        // before is older, and reported after this one it would take the pointer back there (a
        // drag's moves keep the thread from its quiet turn, where it reports that place, until
        // the pointer rests, and nothing moves the pointer on from there).
        m_heldPointer.reset();
        return false;
    }
    if (!m_followed->pointerBounds.contains(pointer)) {
        // The window alone cannot show this: the pointer is reported, the last place held back
        // with it (the report is newer).
        m_followed.reset();
        m_heldPointer.reset();
        // What the application moves next it moves on hearing of this pointer, long after.
        m_movesUnconfirmed = false;
        return false;
    }
    const QPoint topLeft = pointer + m_followed->offset;
    const uint32_t place[] = { static_cast<uint32_t>(int32_t(topLeft.x())), static_cast<uint32_t>(int32_t(topLeft.y())) };
    xcb_configure_window(s.connection, m_followed->window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    // Out before the lock goes: once following stopped, no move of ours is on its way.
    xcb_flush(s.connection);
    m_heldPointer = pointer;
    m_movesUnconfirmed = true;
    return true;
}

void LinuxGlobalInputMonitor::reportHeldPointer()
{
    m_heldPointerWanted = false;
    std::optional<QPoint> held;
    {
        std::lock_guard lock(m_followMutex);
        held = std::exchange(m_heldPointer, std::nullopt);
    }
    if (held)
        emit pointerMoved(*held);
}

void LinuxGlobalInputMonitor::wake()
{
    if (!m_session || m_session->wakeFd < 0)
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_session->wakeFd, &one, sizeof one);
}

void LinuxGlobalInputMonitor::run(Session& s)
{
    pthread_setname_np(pthread_self(), "QuorlinInput");
    xcb_connection_t* c = s.connection;

    auto applyGrabs = [&] {
        QList<GlobalKeyGrab> wanted;
        {
            std::lock_guard lock(m_grabMutex);
            wanted = m_wantedGrabs;
            m_grabsChanged = false;
        }
        const uint16_t numLock = s.keyboard.numLockMask();
        const uint16_t lockVariants[]
            = { 0, XCB_MOD_MASK_LOCK, numLock, static_cast<uint16_t>(XCB_MOD_MASK_LOCK | numLock) };
        QHash<KeyGrabKey, GlobalKeyGrab> desired;
        QList<GlobalKeyGrab> failed;
        for (const GlobalKeyGrab& grab : wanted) {
            const auto keycode = KeyPositionTable::xKeycode(grab.keyCode);
            if (!keycode) {
                failed << grab;
                continue;
            }
            const uint16_t base = s.keyboard.coreMask(grab.modifiers);
            for (const uint16_t variant : lockVariants)
                desired.insert(KeyGrabKey { *keycode, static_cast<uint16_t>(base | variant) }, grab);
        }
        for (auto it = s.appliedGrabs.begin(); it != s.appliedGrabs.end();) {
            if (desired.contains(it.key())) {
                ++it;
                continue;
            }
            xcb_ungrab_key(c, it.key().keycode, s.root, it.key().mask);
            it = s.appliedGrabs.erase(it);
        }
        QList<std::pair<KeyGrabKey, xcb_void_cookie_t>> requests;
        for (auto it = desired.constBegin(); it != desired.constEnd(); ++it) {
            if (s.appliedGrabs.contains(it.key()))
                continue;
            requests.append({ it.key(),
                xcb_grab_key_checked(
                    c, 0, s.root, it.key().mask, it.key().keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC) });
        }
        for (const auto& [key, cookie] : requests) {
            XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
            const GlobalKeyGrab grab = desired.value(key);
            if (error) {
                if (!failed.contains(grab))
                    failed << grab;
            } else {
                s.appliedGrabs.insert(key, grab);
            }
        }
        xcb_flush(c);
        for (const GlobalKeyGrab& grab : failed)
            emit grabFailed(grab);
        emit grabsApplied(static_cast<int>(wanted.size() - failed.size()));
    };

    // When the pointer was last read, and whether raw motion came since the last quiet read.
    MonitorClock::time_point lastRead = MonitorClock::now();
    // When the pointer was last seen at a new place (or the following began).
    MonitorClock::time_point lastChange = lastRead;
    // Whether the last read of the resting pointer was one asked for as the application went to
    // sleep (see takeEarlyRead).
    bool readsAnsweredBySleeps = false;
    // A pointer read: reported (or followed) when it moved.
    auto notePointer = [&](const std::optional<QPoint>& position) {
        if (position && *position != s.lastPointer) {
            s.lastPointer = *position;
            m_lastPointerPacked = packedPoint(*position);
            lastChange = lastRead;
            if (!moveFollowedWindow(s, *position))
                emit pointerMoved(*position);
        }
    };
    auto flushMotion = [&] {
        s.motionPending = false;
        lastRead = MonitorClock::now();
        readsAnsweredBySleeps = false;
        // A window of ours has the moves: no read, no report, and no more raw motion from the
        // server until they come back (see the loop below). The pointer is not resting.
        if (movesReportedElsewhere()) {
            lastChange = lastRead;
            if (s.rawMotionSelected)
                s.selectRawInput(false);
            return;
        }
        notePointer(s.pointerPosition());
    };

    // A read of the resting pointer asked for as the application went to sleep
    // (readRestingPointerEarly): it stands for the thread's own read when it is newer. While the
    // application's sleeps answer them, the thread itself wakes for a read only when they stop.
    auto takeEarlyRead = [&] {
        std::optional<RestingAnswer> answer;
        {
            std::lock_guard lock(m_restingAnswerMutex);
            answer = std::exchange(m_restingAnswer, std::nullopt);
        }
        if (!answer || movesReportedElsewhere() || atTicks(answer->askedAt) <= lastRead)
            return false;
        lastRead = atTicks(answer->askedAt);
        notePointer(answer->position);
        return true;
    };

    auto keyWentDown = [&](xcb_keycode_t keycode, bool repeat, xcb_timestamp_t time) {
        s.keysDown.insert(keycode);
        const auto virtualKey = KeyPositionTable::virtualKeyCodeForXKeycode(keycode);
        if (!virtualKey)
            return;
        {
            std::lock_guard lock(m_keysMutex);
            m_virtualKeysDown.insert(*virtualKey);
        }
        reportHeldPointer();
        GlobalKeyEvent key;
        key.keyCode = *virtualKey;
        key.modifiers = s.keyboard.heldModifiers();
        key.layoutText = s.keyboard.layoutText(keycode);
        key.isRepeat = repeat;
        key.time = time;
        emit keyPressed(key);
    };

    auto keyWentUp = [&](xcb_keycode_t keycode) {
        s.keysDown.remove(keycode);
        if (const auto virtualKey = KeyPositionTable::virtualKeyCodeForXKeycode(keycode)) {
            std::lock_guard lock(m_keysMutex);
            m_virtualKeysDown.remove(*virtualKey);
        }
    };

    // While one of our grabs is active (from the press of a grabbed key to its release) the
    // server sends the keyboard's events to this connection as core events only: it keeps the
    // grabbing client's raw events back. The release of the grabbed key, and any key pressed or
    // released before it, arrive here. A core press of a key already down is the press that
    // activated the grab (its raw event came first) or an automatic repeat.
    auto handleCoreKey = [&](const xcb_generic_event_t* event) {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if ((event->response_type & 0x7f) == XCB_KEY_RELEASE)
            keyWentUp(key->detail);
        else if (!s.keysDown.contains(key->detail))
            keyWentDown(key->detail, false, key->time);
    };

    auto handleGeneric = [&](const xcb_ge_generic_event_t* event) {
        if (event->extension != s.xinputOpcode)
            return;
        switch (event->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS: {
            const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
            const auto keycode = static_cast<xcb_keycode_t>(raw->detail);
            const bool repeat
                = (raw->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0 || s.keysDown.contains(keycode);
            keyWentDown(keycode, repeat, raw->time);
            break;
        }
        case XCB_INPUT_RAW_KEY_RELEASE: {
            const auto* raw = reinterpret_cast<const xcb_input_raw_key_release_event_t*>(event);
            keyWentUp(static_cast<xcb_keycode_t>(raw->detail));
            break;
        }
        case XCB_INPUT_RAW_MOTION: {
            s.motionPending = true;
            // Touchpads and smooth wheels scroll by valuator motion. Each scroll comes once as
            // itself and may come again as the server's emulated counterpart (wheel presses
            // made up from valuator motion, or valuator motion made up from a wheel press on a
            // device with scroll axes): the one flagged as emulated is never counted.
            if (s.scrolls.isEmpty())
                break;
            const auto* raw = reinterpret_cast<const xcb_input_raw_motion_event_t*>(event);
            const SmoothScrollAccumulator::Distance distance
                = s.scrolls.motion(raw->sourceid, s.valuatorsOf(raw), isEmulated(raw->flags));
            if (!distance.isZero()) {
                flushMotion();
                reportHeldPointer();
                emit scrolled(distance.vertical, distance.horizontal, s.pointerPosition().value_or(s.lastPointer));
            }
            break;
        }
        case XCB_INPUT_HIERARCHY:
        case XCB_INPUT_DEVICE_CHANGED:
            s.loadScrollAxes();
            break;
        case XCB_INPUT_RAW_BUTTON_PRESS: {
            const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
            flushMotion();
            reportHeldPointer();
            const QPoint position = s.pointerPosition().value_or(s.lastPointer);
            const int button = static_cast<int>(raw->detail);
            emit buttonPressed(button, position);
            // A wheel notch counts 40 points: the presses of devices without scroll axes (a
            // classic wheel, XTEST). Presses the server made up from scroll valuators were
            // counted as the valuator motion.
            if (button >= 4 && button <= 7 && !isEmulated(raw->flags)) {
                constexpr double notch = 40;
                const double vertical = button == 4 ? -notch : button == 5 ? notch : 0;
                const double horizontal = button == 6 ? -notch : button == 7 ? notch : 0;
                emit scrolled(vertical, horizontal, position);
            }
            break;
        }
        default:
            break;
        }
    };

    auto grabsWanted = [&] {
        std::lock_guard lock(m_grabMutex);
        return m_grabsChanged;
    };

    // Sleeps on the wake descriptor alone (a stop or new grabs) until `until`, the X connection
    // unread meanwhile.
    auto sleepUntil = [&](MonitorClock::time_point until) {
        pollfd wakeOnly { s.wakeFd, POLLIN, 0 };
        xcb_flush(c);
        if (::poll(&wakeOnly, 1, millisecondsUntil(until)) > 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(s.wakeFd, &count, sizeof count);
        }
    };

    pollfd fds[2] = { { xcb_get_file_descriptor(c), POLLIN, 0 }, { s.wakeFd, POLLIN, 0 } };
    bool lost = false;
    // The pointer moved within the frame before the last report: it reports faster than a display
    // shows (a mouse 125 to 1000 times a second, a touchpad about 100). The thread then leaves the
    // connection unread for the frame after each report, and the moves of that frame wait in the
    // socket to be read together: one wake a frame, instead of one for every move and another for
    // the end of the frame. Keys and clicks wait with them, a frame at most.
    bool gathering = false;
    bool movedWithinFrame = false;
    for (;;) {
        if (m_confirmationWanted.load())
            confirmMovesDone(s);
        if (gathering) {
            gathering = false;
            if (MonitorClock::now() < lastRead + motionInterval) {
                sleepUntil(lastRead + motionInterval);
                if (m_stopRequested)
                    break;
            }
            // A move read now came within the frame after the report.
            movedWithinFrame = true;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_GE_GENERIC) {
                handleGeneric(reinterpret_cast<const xcb_ge_generic_event_t*>(event));
            } else if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                handleCoreKey(event);
            } else if (s.keyboard.isXkbEvent(event)) {
                if (s.keyboard.handleEvent(event)) {
                    // New keymap (the server also sends one when another keyboard starts
                    // typing): the masks or keycodes may differ. The grabs are compared with the
                    // new ones and only those that differ change; dropping all and grabbing again
                    // would let the keys typed in between reach the focused window.
                    std::lock_guard lock(m_grabMutex);
                    m_grabsChanged = true;
                }
            }
            // Everything else is not needed.
            std::free(event);
        }
        takeEarlyRead();
        if (s.motionPending) {
            const auto due = lastRead + motionInterval;
            if (MonitorClock::now() >= due) {
                flushMotion();
                gathering = movedWithinFrame;
                movedWithinFrame = false;
                // New grabs do not wait for the pointer to rest.
                if (gathering && grabsWanted())
                    applyGrabs();
                continue;
            }
            // Too soon after the last report: wait out the frame without reading, so that the
            // moves of the frame arrive together and count once. A stop or new grabs still wake.
            movedWithinFrame = true;
            sleepUntil(due);
            if (!m_stopRequested)
                continue;
        }
        if (xcb_connection_has_error(c)) {
            lost = true;
            break;
        }
        if (m_stopRequested)
            break;
        if (grabsWanted()) {
            applyGrabs();
            continue;
        }
        // While a window of ours reports the moves and nothing follows the pointer here, the
        // server sends this connection no raw motion: through a drag on the canvas the thread
        // sleeps, instead of waking each frame for moves it drops. (A touchpad's scrolling by
        // valuators goes unseen meanwhile; wheel presses do not.) Moves made before the motion is
        // asked for again are seen by the read below.
        if (const bool wantsMotion = !movesReportedElsewhere(); wantsMotion != s.rawMotionSelected) {
            s.selectRawInput(wantsMotion);
            // Following that starts while a window of ours still has the moves: where the pointer
            // went while the server sent none is read once, after the motion is asked for again
            // (the read comes back after the selection), so no move falls between the two.
            if (wantsMotion)
                m_movesHandedBack = true;
        }
        // The moves came back from a window of ours: where the pointer went meanwhile.
        if (m_movesHandedBack.exchange(false))
            flushMotion();
        // Following stopped with a place held back.
        if (m_confirmationWanted.load())
            confirmMovesDone(s);
        if (m_heldPointerWanted.load())
            reportHeldPointer();
        movedWithinFrame = false;
        xcb_flush(c);
        // Nothing wakes while the pointer rests, unless a still pointer is followed; nor while a
        // window of ours reports the moves (the pointer is not read meanwhile: a stop, the moves
        // coming back or following that starts wake the thread).
        const bool follows = m_followsStillPointer.load() && s.rawMotionSelected;
        if (m_stillPointerFollowingRestarted.exchange(false))
            lastChange = MonitorClock::now();
        const auto quietInterval = stillPointerInterval(MonitorClock::now() - lastChange);
        const auto earlyFrom = lastRead + quietInterval - quietInterval / earlyReadShare;
        m_lastPointerChange = lastChange.time_since_epoch().count();
        m_earlyReadFrom = follows ? earlyFrom.time_since_epoch().count() : 0;
        const auto ownRead = lastRead + quietInterval * (readsAnsweredBySleeps ? sleepingReadsShare : 1);
        const int ready = ::poll(fds, 2, follows ? millisecondsUntil(ownRead) : -1);
        m_earlyReadFrom = 0;
        if (ready < 0 && errno != EINTR) {
            lost = true;
            break;
        }
        if (ready == 0) {
            // Nothing came for a while: a program may have moved the pointer without motion (as
            // long as that is still asked for).
            if (m_followsStillPointer.load()) {
                // An answer asked for longer ago than that is not a sign that the sleeps go on.
                readsAnsweredBySleeps = takeEarlyRead()
                    && MonitorClock::now() < lastRead + quietInterval * (sleepingReadsShare - 1);
                if (!readsAnsweredBySleeps)
                    flushMotion();
            }
            continue;
        }
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(s.wakeFd, &count, sizeof count);
        }
    }

    if (!lost)
        s.releaseGrabs();
    {
        std::lock_guard lock(m_keysMutex);
        m_virtualKeysDown.clear();
    }
    {
        // Nothing follows a pointer no one reads.
        std::lock_guard lock(m_followMutex);
        m_followed.reset();
        m_movesUnconfirmed = false;
    }
    m_movesConfirmed.notify_all();
    m_running = false;
    if (lost)
        emit connectionLost();
}
