#include <QuorlinPlatform/Windows/X11WindowStackingService.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QRasterWindow>

namespace oneEventPerMove {
// A window that takes the pointer, and what Qt hands it.
class Canvas : public QRasterWindow {
public:
    Canvas()
    {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
        setGeometry(100, 100, 300, 200);
    }

    QPointF last;
    Qt::MouseButtons buttons;
    int presses = 0;
    int releases = 0;

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        last = event->globalPosition();
        buttons = event->buttons();
    }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

} // namespace oneEventPerMove

using oneEventPerMove::Canvas;

// Qt selects the pointer events of every input device on its windows: a move over one comes from
// the desktop's pointer and again from the device that moved it (Qt drops the second after reading
// it). Asked to, the window takes the desktop pointer's events alone, as the server tells; Qt still
// gets every move, press and release, with and without a button held (a stroke).
TEST(X11WindowStackingServiceX11, AWindowTakesOneEventPerPointerMove)
{
    QUORLIN_REQUIRE_X11();
    X11WindowStackingService service;
    Canvas canvas;
    canvas.show();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return canvas.isExposed(); }));

    // Moves of a device over the window (relative ones: the server makes a move to a place up for
    // the desktop's pointer alone); whether Qt saw them to the end, with the buttons held.
    const auto moveOver = [&](int round, Qt::MouseButtons held) {
        if (!X11Test::movePointerTo(150, 150 + round))
            return false;
        for (int i = 1; i <= 10; ++i) {
            if (!X11Test::movePointerBy(10, 0))
                return false;
        }
        return QuorlinTest::waitUntil(
            [&] { return canvas.last == QPointF(250, 150 + round) && canvas.buttons == held; });
    };

    EXPECT_FALSE(service.takesOneEventPerPointerMove(&canvas)) << "Qt's own selection: each move comes twice";
    EXPECT_TRUE(moveOver(1, Qt::NoButton));

    service.takeOneEventPerPointerMove(&canvas);
    EXPECT_TRUE(service.takesOneEventPerPointerMove(&canvas));
    EXPECT_TRUE(moveOver(2, Qt::NoButton));
    ASSERT_TRUE(X11Test::pressButton(1));
    EXPECT_TRUE(moveOver(3, Qt::LeftButton)) << "a stroke";
    ASSERT_TRUE(X11Test::releaseButton(1));
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return canvas.releases == 1; }));
    EXPECT_EQ(canvas.presses, 1);

    // Asked again: nothing changes.
    service.takeOneEventPerPointerMove(&canvas);
    EXPECT_TRUE(service.takesOneEventPerPointerMove(&canvas));
    EXPECT_TRUE(moveOver(4, Qt::NoButton));
}
