#include "Input/PointerDragReader.h"

#include "Platform/PlatformMode.h"
#include "Platform/QtXcbConnection.h"
#include "Platform/XcbReply.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
using DragReaderClock = std::chrono::steady_clock;

// The moves are handed over at most once a display frame: the moves of a frame wait in the socket
// meanwhile and are read together.
constexpr auto handOverInterval = std::chrono::microseconds(16667);

int dragMillisecondsUntil(DragReaderClock::time_point when)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - DragReaderClock::now()).count();
    return int(std::clamp<long long>(left, 0, 1000));
}

class X11PointerDragReader final : public PointerDragReader {
public:
    ~X11PointerDragReader() override
    {
        end();
        if (connection_)
            xcb_disconnect(connection_);
        if (wakeFd_ >= 0)
            ::close(wakeFd_);
    }

    bool begin(quint32 window) override
    {
        end();
        xcb_connection_t* qt = qtXcbConnection();
        if (!qt || window == 0 || !connect())
            return false;
        // Qt's connection holds the drag (the press grabbed the pointer for it): it lets go, and
        // once the server has done that, ours grabs the pointer for the window, with the window's
        // own cursor. The grab is a synchronous one: the pointer stands still for every client
        // from the moment it is ours, and after each button that reaches us, until we say to go
        // on. So nothing that comes after the drag's release is ours: a click elsewhere right
        // after it (the reader's thread not yet woken to let go) waits at the server, and goes to
        // the window under the pointer once we let go.
        xcb_ungrab_pointer(qt, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
        XcbReply<xcb_grab_pointer_reply_t> grab(xcb_grab_pointer_reply(connection_,
            xcb_grab_pointer(connection_, 0, window,
                XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr));
        if (!grab || grab->status != XCB_GRAB_STATUS_SUCCESS)
            return false;
        // A release before the grab went to Qt, which has ended the drag: nothing is ours, and
        // whatever came after it goes on where it would have gone. One after the grab is ours.
        XcbReply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
        if (!pointer || !(pointer->mask & XCB_KEY_BUT_MASK_BUTTON_1)) {
            xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
            xcb_flush(connection_);
            return false;
        }
        // The moves flow; the pointer stops again at the next button.
        xcb_allow_events(connection_, XCB_ALLOW_SYNC_POINTER, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        window_ = window;
        stopRequested_ = false;
        uint64_t stale = 0;
        [[maybe_unused]] const ssize_t drained = ::read(wakeFd_, &stale, sizeof stale);
        reading_ = true;
        thread_ = std::thread([this] { run(); });
        return true;
    }

    void end() override
    {
        if (!thread_.joinable())
            return;
        stopRequested_ = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
        reading_ = false;
        QMutexLocker lock(&movesMutex_);
        moves_.clear();
    }

    bool isReading() const override { return reading_.load(); }

    QList<Move> takeMoves() override
    {
        QMutexLocker lock(&movesMutex_);
        return std::exchange(moves_, {});
    }

private:
    // Our connection, opened at the first drag and kept.
    bool connect()
    {
        if (connection_)
            return !xcb_connection_has_error(connection_);
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_))
            return false;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem == 0)
            return false;
        root_ = screens.data->root;
        wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        return wakeFd_ >= 0;
    }

    // On the reader's thread, from the grab to the release (or a stop).
    void run()
    {
        xcb_connection_t* c = connection_;
        pollfd fds[2] = { { xcb_get_file_descriptor(c), POLLIN, 0 }, { wakeFd_, POLLIN, 0 } };
        // The buttons pressed and released while we held the pointer, the drag's release among
        // them: Qt gets them all when we let go.
        QList<xcb_button_press_event_t> buttons;
        bool released = false;
        QList<Move> read;
        const auto readQueued = [&] {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_MOTION_NOTIFY && !released) {
                    const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
                    read.append({ QPoint(motion->event_x, motion->event_y) });
                } else if (type == XCB_BUTTON_RELEASE || type == XCB_BUTTON_PRESS) {
                    const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
                    buttons.append(*button);
                    if (type == XCB_BUTTON_RELEASE && button->detail == XCB_BUTTON_INDEX_1) {
                        // The drag is over: the pointer stays stopped until we let go.
                        released = true;
                    } else if (!released) {
                        // Another button within the drag: the drag goes on.
                        xcb_allow_events(c, XCB_ALLOW_SYNC_POINTER, XCB_CURRENT_TIME);
                        xcb_flush(c);
                    }
                }
                std::free(event);
            }
        };
        const auto handOver = [&] {
            if (read.isEmpty())
                return;
            {
                QMutexLocker lock(&movesMutex_);
                moves_ += std::exchange(read, {});
            }
            if (!handOverPending_.exchange(true)) {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        handOverPending_ = false;
                        emit movesArrived();
                    },
                    Qt::QueuedConnection);
            }
        };

        auto lastHandOver = DragReaderClock::now() - handOverInterval;
        while (!stopRequested_) {
            // A frame after the last hand-over, whatever came meanwhile is read at once.
            if (DragReaderClock::now() < lastHandOver + handOverInterval) {
                pollfd wakeOnly { wakeFd_, POLLIN, 0 };
                if (::poll(&wakeOnly, 1, dragMillisecondsUntil(lastHandOver + handOverInterval)) > 0)
                    continue;
            }
            readQueued();
            const bool moved = !read.isEmpty();
            if (moved) {
                handOver();
                lastHandOver = DragReaderClock::now();
            }
            if (released || xcb_connection_has_error(c))
                break;
            if (moved)
                continue;
            if (::poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
            }
        }
        // The buttons as the server would have sent them to the window's own client (Qt): an
        // event sent with no mask goes to the client that made the window. They go before we let
        // go, so that they reach Qt before the buttons the server sends it after (those that
        // waited for the pointer to go on among them).
        const auto handBackButtons = [&] {
            for (xcb_button_press_event_t event : std::as_const(buttons)) {
                event.event = window_;
                event.child = XCB_NONE;
                char wire[32] {};
                std::memcpy(wire, &event, std::min(sizeof event, sizeof wire));
                xcb_send_event(c, 0, window_, XCB_EVENT_MASK_NO_EVENT, wire);
            }
            buttons.clear();
        };
        handBackButtons();
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        // Whatever the server sent us before it let go (a round trip).
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        readQueued();
        handOver();
        handBackButtons();
        xcb_flush(c);
        reading_ = false;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    int wakeFd_ = -1;
    xcb_window_t window_ = 0;
    std::thread thread_;
    std::atomic<bool> stopRequested_ { false };
    std::atomic<bool> reading_ { false };
    std::atomic<bool> handOverPending_ { false };
    QMutex movesMutex_;
    QList<Move> moves_;
};
} // namespace

std::unique_ptr<PointerDragReader> PointerDragReader::create()
{
    if (Platform::useFakes() || !qtXcbConnection())
        return nullptr;
    return std::make_unique<X11PointerDragReader>();
}
