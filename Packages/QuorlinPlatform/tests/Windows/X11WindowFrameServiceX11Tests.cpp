#include <QuorlinPlatform/Windows/X11WindowFrameService.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRasterWindow>

#include <xcb/xcb.h>

namespace {
// The server's notices of a window's changes as they reach Qt's GUI thread, each one a wake of Qt's
// event reader and of the GUI thread.
class ConfigureNotices : public QAbstractNativeEventFilter {
public:
    explicit ConfigureNotices(quint32 window)
        : window_(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ConfigureNotices() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (event->response_type != XCB_CONFIGURE_NOTIFY)
            return false;
        const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
        if (configure->window == window_ && configure->event == window_) {
            ++count;
            last = QPoint(configure->x, configure->y);
        }
        return false;
    }

    int count = 0;
    QPoint last;

private:
    quint32 window_;
};

// A small click-through window of ours that follows the pointer, like the halo's own.
class Follower : public QRasterWindow {
public:
    Follower() { X11Test::makeClickThrough(*this, QRect(40, 40, 48, 48)); }
};

// The service and a follower window of ours, shown.
class X11WindowFrameServiceX11 : public testing::Test {
protected:
    void SetUp() override
    {
        QUORLIN_REQUIRE_X11();
        window.show();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window.isExposed(); }));
        id = static_cast<quint32>(window.winId());
    }

    X11WindowFrameService service;
    Follower window;
    quint32 id = 0;
};

} // namespace

// A window moved unheard tells the application nothing of its moves, however many; once its notices
// resume, Qt hears of the next change, and of its window being hidden and shown, on every use as on
// the first.
TEST_F(X11WindowFrameServiceX11, UnheardMovesReachNobodyOfOursAndNoticesComeBackWhenAsked)
{
    // The service's own filter drops the notices of quiet moves before Qt sees them: the test's
    // comes after it, so that it sees every notice the server sends.
    service.moveQuietly(&window, QPoint(60, 60));
    ConfigureNotices notices(id);
    // Every notice of before has come once this one has.
    service.moveQuietly(&window, QPoint(70, 70));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return notices.last == QPoint(70, 70); }));
    for (int use = 1; use <= 10; ++use) {
        SCOPED_TRACE(testing::Message() << "use " << use);
        notices.count = 0;
        for (int step = 1; step <= 20; ++step)
            service.moveUnheard(&window, QPoint(100 + 7 * step + use, 200 + 3 * step));
        const QPoint unheardEnd(100 + 7 * 20 + use, 200 + 3 * 20);
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::windowOrigin(id) == unheardEnd; }))
            << "the window is at " << X11Test::windowOrigin(id).x() << "," << X11Test::windowOrigin(id).y();

        // Notices come in the server's order: once the notice of a heard move arrives, one of any
        // move before it would have come first.
        service.resumeNotices(&window);
        const QPoint heard(300 + use, 400);
        service.moveQuietly(&window, heard);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return notices.count > 0 && notices.last == heard; }))
            << "Qt heard " << notices.count << " notices, the last at " << notices.last.x() << "," << notices.last.y();
        EXPECT_EQ(notices.count, 1) << "Qt was told of unheard moves";

        // Qt follows its window's mapping again.
        window.hide();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !window.isExposed(); }));
        window.show();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return window.isExposed(); }));
    }
}

// Moves made in a batch reach the server only when the outermost batch closes, all at once; a move
// left for the next flush goes out with the next request that is sent.
TEST_F(X11WindowFrameServiceX11, MovesWaitForTheBatchToCloseOrForTheNextFlush)
{
    service.moveUnheard(&window, QPoint(60, 60));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::windowOrigin(id) == QPoint(60, 60); }));

    service.beginMoveBatch();
    service.moveUnheard(&window, QPoint(90, 70));
    service.beginMoveBatch();
    service.moveQuietly(&window, QPoint(120, 80));
    service.endMoveBatch();
    // Not sent yet: the server still has the window where it was.
    EXPECT_EQ(X11Test::windowOrigin(id), QPoint(60, 60));
    service.endMoveBatch();
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::windowOrigin(id) == QPoint(120, 80); }));

    service.moveUnheardWithNextFlush(&window, QPoint(150, 90));
    EXPECT_EQ(X11Test::windowOrigin(id), QPoint(120, 80));
    // A batch with nothing held sends nothing of its own; the next request that is sent (here the
    // notices given back) takes the move along.
    service.beginMoveBatch();
    service.endMoveBatch();
    EXPECT_EQ(X11Test::windowOrigin(id), QPoint(120, 80));
    service.resumeNotices(&window);
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::windowOrigin(id) == QPoint(150, 90); }));
}
