// The drag reader on a real X server: a click made right after a drag, before the reader's thread
// has let the pointer go, reaches the window under the pointer, not the window of the drag.
#include <QuorlinPlatform/Input/PointerDragReader.h>

#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace {

// A window of ours that counts its left presses and releases; with a reader, a press hands the
// drag to it, as the drawing canvas does.
class ClickTarget : public QWidget {
public:
    ClickTarget(const QRect& geometry, PointerDragReader* reader)
        : QWidget(
            nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
        , reader_(reader)
    {
        setGeometry(geometry);
    }

    int presses = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        ++presses;
        if (reader_ && event->spontaneous())
            reader_->begin(quint32(winId()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            ++releases;
    }

private:
    PointerDragReader* reader_ = nullptr;
};

} // namespace

TEST(PointerDragReaderX11, ClickRightAfterTheDragReachesTheWindowUnderThePointer)
{
    QUORLIN_REQUIRE_X11();
    const std::unique_ptr<PointerDragReader> reader = PointerDragReader::create();
    ASSERT_TRUE(reader);
    ClickTarget canvas(QRect(40, 40, 200, 200), reader.get());
    ClickTarget button(QRect(300, 40, 200, 200), nullptr);
    canvas.show();
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas, QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, QuorlinTest::loadedMachineCeilingMs));

    // The drag begins on the canvas, and the reader holds the pointer.
    ASSERT_TRUE(X11Test::movePointerTo(140, 140));
    ASSERT_TRUE(X11Test::pressButton(1));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return canvas.presses == 1 && reader->isReading(); }));

    // The release, a move onto the other window and a click there, in one go: the server has them
    // all before the reader's thread can let the pointer go.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, 400, 140, 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);

    // The drag ends on the canvas; the click is the other window's.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !reader->isReading(); }));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return button.presses == 1 && button.releases == 1; }))
        << "presses=" << button.presses << " releases=" << button.releases;
    EXPECT_EQ(canvas.presses, 1);
    EXPECT_EQ(canvas.releases, 1);
}
