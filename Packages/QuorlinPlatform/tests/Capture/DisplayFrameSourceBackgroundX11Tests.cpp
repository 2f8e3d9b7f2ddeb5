// The desktop beneath our windows without a compositing manager: the root's own colour, and
// windows of ours that move while the screen is read.
#include "DisplayFrameSourceX11Support.h"
#include "ForeignX11Window.h"

#include <QuorlinPlatform/Capture/DisplayFrameSource.h>
#include <QuorlinPlatform/Capture/LinuxDisplayFrameSource.h>
#include <QuorlinPlatform/Capture/X11FrameComposer.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

namespace {

// The X screen on a connection of the test's own: stops the compositing manager for as long as
// it lives and sets the root window's background colour. When it goes, the screen is as it was
// for the cases that follow in the same process: the root's own background again, and the
// compositing manager running before the next case looks at the screen (started in the
// background, it came some time into the next case, whose picture of the bare desktop then
// turned into the compositor's grey).
class BareRootScreen {
public:
    BareRootScreen()
        : c_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        if (const xcb_window_t owner = compositorWindow()) {
            hadCompositor_ = true;
            xcb_kill_client(c_, owner);
            xcb_flush(c_);
        }
    }
    ~BareRootScreen()
    {
        if (!xcb_connection_has_error(c_)) {
            // None on the root brings back the server's own background.
            const uint32_t none = XCB_BACK_PIXMAP_NONE;
            xcb_change_window_attributes(c_, root_, XCB_CW_BACK_PIXMAP, &none);
            xcb_clear_area(c_, 0, root_, 0, 0, 0, 0);
            free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        }
        if (hadCompositor_ && QProcess::startDetached(QStringLiteral("xcompmgr"), { QStringLiteral("-n") })) {
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return compositorWindow() != XCB_WINDOW_NONE; }))
                << "the compositing manager did not come back";
        }
        xcb_disconnect(c_);
    }
    bool compositorGone() { return !xcb_connection_has_error(c_) && compositorWindow() == XCB_WINDOW_NONE; }
    void setRootColour(const QColor& colour)
    {
        const uint32_t pixel = colour.rgb() & 0xffffff;
        xcb_change_window_attributes(c_, root_, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(c_, 0, root_, 0, 0, 0, 0);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

private:
    xcb_window_t compositorWindow()
    {
        const char name[] = "_NET_WM_CM_S0";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, sizeof(name) - 1, name), nullptr), &free);
        if (!atom)
            return XCB_WINDOW_NONE;
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom->atom), nullptr), &free);
        return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    bool hadCompositor_ = false;
};

} // namespace

// Without a compositing manager, over a root window that shows only its own colour (no desktop
// window, no wallpaper pixmap) and that one of our windows covered before any picture was taken:
// the picture without our windows shows the root's colour, never black.
TEST(DisplayFrameSourceBackgroundX11, TheRootsColourShowsBeneathAWindowOfOursThatCoveredItFromTheStart)
{
    QUORLIN_REQUIRE_X11();
    BareRootScreen screen;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return screen.compositorGone(); })) << "the compositor did not go";
    const QColor rootColour(0x2e, 0x8b, 0x57);
    screen.setRootColour(rootColour);

    // Most of the display, clear of the panels along its top edge.
    const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
    const QRect covered = screenRect.adjusted(0, 60, 0, 0);
    SolidWidget ours(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    ASSERT_TRUE(showAt(ours, covered));
    // The picture source comes after: it has never seen the root bare there.
    LinuxDisplayFrameSource source;
    ASSERT_TRUE(source.canLeaveOutOwnWindows());
    const QRect area = covered.adjusted(100, 100, -100, -100);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const QImage shown = source.grab(area, QSize(), plainGrab());
        return !shown.isNull() && near(colorAt(shown, area, area.center()), ownColor);
    })) << "our window never showed";

    const QImage frame = source.grab(area);
    ASSERT_FALSE(frame.isNull());
    const QList<QPoint> points { area.topLeft() + QPoint(2, 2), area.center(), area.bottomRight() - QPoint(2, 2),
        QPoint(area.left() + 5, area.bottom() - 5) };
    for (const QPoint& point : points)
        EXPECT_TRUE(near(colorAt(frame, area, point), rootColour))
            << "at " << point.x() << "," << point.y() << ": " << qPrintable(colorAt(frame, area, point).name());
    // The screen itself went on showing our window meanwhile.
    const QImage after = source.grab(area, QSize(), plainGrab());
    EXPECT_TRUE(near(colorAt(after, area, area.center()), ownColor));
}

// A window of ours moving all the time while the screen is read (a loupe following the pointer),
// without a compositing manager: a read while it moved may show it where the window list read
// just before said the desktop lay bare. Nothing of it is ever taken for the desktop: once it
// rests, another window of ours over the whole place shows the root's colour beneath it
// everywhere (a remembered piece of the moving window showed there before, until the desktop was
// looked at again). It moves through many places, or back and forth between two (a loupe wiggled
// about one spot): a read while it went to the other place and came back finds it where the list
// had it once the read is done, and only the server's reports of the moves tell. The reads are
// single pictures (each learns the desktop where it lay bare, every thirtieth all of it again),
// or a recording's looks at the desktop (its composer does not watch the window stack).
TEST(DisplayFrameSourceBackgroundX11, AWindowOfOursMovingWhileTheScreenIsReadIsNeverTakenForTheDesktop)
{
    QUORLIN_REQUIRE_X11();
    BareRootScreen screen;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return screen.compositorGone(); })) << "the compositor did not go";
    const QColor rootColour(0x2e, 0x8b, 0x57);
    screen.setRootColour(rootColour);
    const QRect area(300, 300, 360, 240);
    const QSize size(60, 60);
    const QColor movingColour(0xff, 0x00, 0xff);
    using Mover = QPoint (*)(int step, const QSize& room);
    const Mover sweep
        = [](int step, const QSize& room) { return QPoint((step * 7) % room.width(), (step * 5) % room.height()); };
    const Mover wiggle = [](int step, const QSize& room) {
        return step % 2 == 0 ? QPoint(0, 0) : QPoint(room.width(), room.height());
    };
    enum class Reads { pictures, recordingLooks };
    // The mover waits for the server after every few moves; the server takes them in those
    // batches, and the screen is read between two of them. Back and forth, an odd batch ends at
    // the other place each time (an even one where it began).
    struct Case {
        const char* name;
        Mover offsetAt;
        int movesBetweenWaits;
        Reads reads;
    };
    const Case cases[] = {
        { "pictures, through many places", sweep, 8, Reads::pictures },
        { "pictures, back and forth between two places", wiggle, 1, Reads::pictures },
        { "a recording's looks, back and forth between two places", wiggle, 7, Reads::recordingLooks },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ForeignX11Window moving(QRect(area.topLeft(), size), QList<QColor>(4, movingColour));
        ASSERT_TRUE(moving.isValid());
        DisplayFrameSource::registerOwnWindow(moving.windowId());
        const auto unregister = qScopeGuard([&] { DisplayFrameSource::unregisterOwnWindow(moving.windowId()); });
        LinuxDisplayFrameSource source;
        ASSERT_TRUE(source.canLeaveOutOwnWindows());
        std::unique_ptr<X11FrameComposer> composer = X11FrameComposer::open(nullptr);
        ASSERT_TRUE(composer && composer->canLeaveOutOwnWindows());
        const DisplayFrameSource::Filter leaveOut;
        const auto picture = [&] {
            return test.reads == Reads::pictures ? source.grab(area) : composer->compose(area, leaveOut, nullptr);
        };

        // Moved over and over from a connection of its own, as fast as the server takes it.
        std::atomic<bool> stop { false };
        std::atomic<int> moves { 0 };
        std::thread thread([&] {
            xcb_connection_t* c = xcb_connect(nullptr, nullptr);
            const QSize room = area.size() - size;
            for (int step = 0; !stop && !xcb_connection_has_error(c); ++step) {
                const QPoint at = area.topLeft() + test.offsetAt(step, room);
                const uint32_t place[] = { uint32_t(at.x()), uint32_t(at.y()) };
                xcb_configure_window(c, moving.windowId(), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
                if (step % test.movesBetweenWaits == 0)
                    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
                ++moves;
            }
            xcb_disconnect(c);
        });
        // A recording's look that finds the windows changed in a way it cannot follow teaches
        // nothing and says so: the next one looks again.
        bool read = true;
        for (int look = 0; look < 240 && read; ++look) {
            if (test.reads == Reads::pictures)
                read = !picture().isNull();
            else
                composer->learnDesktopBackground(leaveOut, area);
        }
        stop = true;
        thread.join();
        ASSERT_TRUE(read);
        EXPECT_GT(moves.load(), 240);

        SolidWidget over(
            Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
        over.setGeometry(area);
        over.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&over, QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QImage shown = source.grab(area, QSize(), plainGrab());
            return !shown.isNull() && near(colorAt(shown, area, area.center()), ownColor);
        })) << "our window never showed";
        const QImage frame = picture();
        ASSERT_FALSE(frame.isNull());
        int taken = 0;
        QPoint first;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                if (!near(frame.pixelColor(x, y), rootColour) && taken++ == 0)
                    first = area.topLeft() + QPoint(x, y);
            }
        }
        EXPECT_EQ(taken, 0) << "the moving window was taken for the desktop, first at " << first.x() << "," << first.y()
                            << ": " << qPrintable(colorAt(frame, area, first).name());
    }
}

// A stream's look at the desktop while a window of ours moves with the pointer elsewhere (the loupe
// at every frame): it leaves out only where that window went, so a window of ours that comes later
// over another part shows the desktop beneath it as seen, none of it made up from its surroundings.
TEST(DisplayFrameSourceBackgroundX11, ALookAtTheDesktopWhileAWindowOfOursMovesLeavesOutOnlyWhereItWent)
{
    QUORLIN_REQUIRE_X11();
    const QRect path(200, 200, 300, 240);
    const QRect later(1300, 500, 200, 160);
    ForeignX11Window moving(QRect(path.topLeft(), QSize(60, 60)), QList<QColor>(4, ownColor));
    ASSERT_TRUE(moving.isValid());
    DisplayFrameSource::registerOwnWindow(moving.windowId());
    std::unique_ptr<X11FrameComposer> composer = X11FrameComposer::open(nullptr);
    ASSERT_TRUE(composer);
    if (!composer->canLeaveOutOwnWindows())
        GTEST_SKIP() << "no Composite: pictures show our windows";
    composer->watchWindowStack();

    std::atomic<bool> stop { false };
    std::atomic<int> moves { 0 };
    std::thread mover([&] {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        for (int step = 0; !stop && !xcb_connection_has_error(c); ++step) {
            const uint32_t place[] = { uint32_t(path.left() + (step * 7) % (path.width() - 60)),
                uint32_t(path.top() + (step * 5) % (path.height() - 60)) };
            xcb_configure_window(c, moving.windowId(), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
            free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            ++moves;
        }
        xcb_disconnect(c);
    });
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return moves.load() > 20; }));
    const int movesBefore = moves.load();
    const bool learnt = composer->learnDesktopBackground(DisplayFrameSource::Filter());
    const int movesDuring = moves.load() - movesBefore;
    stop = true;
    mover.join();
    EXPECT_TRUE(learnt) << movesDuring << " moves while the screen was read";

    SolidWidget over(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    over.setGeometry(later);
    over.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&over, QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        LinuxDisplayFrameSource plain;
        const QImage shown = plain.grab(later, QSize(), plainGrab());
        return !shown.isNull() && near(colorAt(shown, later, later.center()), ownColor);
    })) << "our window never showed";
    DisplayFrameSource::Error error;
    const QImage frame = composer->compose(later, DisplayFrameSource::Filter(), &error);
    ASSERT_FALSE(frame.isNull()) << qPrintable(error.description);
    EXPECT_FALSE(composer->lastPictureMadeUpDesktop());
    EXPECT_FALSE(near(colorAt(frame, later, later.center()), ownColor));
    DisplayFrameSource::unregisterOwnWindow(moving.windowId());
}
