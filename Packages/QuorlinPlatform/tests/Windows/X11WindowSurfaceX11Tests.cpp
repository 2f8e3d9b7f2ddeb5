#include <QuorlinPlatform/Windows/X11WindowSurface.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QWindow>

#include <set>

namespace {
// A window of ours that Qt never paints: only the surface puts pixels into it.
class BareWindow : public QWindow {
public:
    BareWindow() { X11Test::makeClickThrough(*this, QRect(30, 30, 64, 48)); }
};

} // namespace

// The two pictures take turns: neither is handed out again while the server may still read it,
// each comes back once the server is done with it (the owner hears of it when it found none free),
// and the window shows what was put last, where it was put.
TEST(X11WindowSurfaceX11, PicturesComeBackOnlyAfterTheServerReadThem)
{
    QUORLIN_REQUIRE_X11();
    BareWindow window;
    window.show();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window.isExposed(); }));
    X11WindowSurface surface(&window);
    ASSERT_TRUE(surface.isAvailable()) << "Xvfb offers shared memory";
    int cameBack = 0;
    surface.onBufferFree = [&] { ++cameBack; };
    const auto id = static_cast<quint32>(window.winId());
    const QSize size(40, 30);

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return surface.isIdle(); }));
        // Two frames without the event loop turning: the server's word of either cannot have come,
        // so both pictures are out, and a third frame finds none.
        std::set<const uchar*> handedOut;
        const QRgb colours[] = { qRgb(200, 10 + round, 30), qRgb(20, 180, 40 + round) };
        for (const QRgb colour : colours) {
            QImage* picture = surface.beginFrame(size);
            ASSERT_NE(picture, nullptr);
            handedOut.insert(picture->constBits());
            picture->fill(colour);
            surface.present(QRect(QPoint(0, 0), size), QPoint(round % 7, 5));
        }
        EXPECT_EQ(handedOut.size(), 2u) << "a picture still on its way was handed out again";
        const int before = cameBack;
        EXPECT_EQ(surface.beginFrame(size), nullptr) << "a picture the server may still read was handed out";
        EXPECT_FALSE(surface.isIdle());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return cameBack > before; }));
        QImage* again = surface.beginFrame(size);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(handedOut.count(again->constBits()));
        // The picture put last lies where it was put; nothing of it left of that.
        EXPECT_EQ(X11Test::windowPixel(id, QPoint(round % 7 + 39, 34)), colours[1] & 0xffffffu);
        EXPECT_EQ(X11Test::windowPixel(id, QPoint(round % 7, 5)), colours[1] & 0xffffffu);
        // Put a part only: the rest of the window keeps its pixels.
        again->fill(qRgb(1, 2, 3));
        surface.present(QRect(10, 10, 5, 5), QPoint(50, 40));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::windowPixel(id, QPoint(52, 42)) == 0x010203u; }));
        EXPECT_EQ(X11Test::windowPixel(id, QPoint(round % 7, 5)), colours[1] & 0xffffffu);
    }
}

// A picture put into a window that went away never gets the server's word: the surface takes both
// back after one round trip instead of starving its owner.
TEST(X11WindowSurfaceX11, PicturesComeBackWhenTheWindowWentAway)
{
    QUORLIN_REQUIRE_X11();
    auto window = std::make_unique<BareWindow>();
    window->show();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window->isExposed(); }));
    X11WindowSurface surface(window.get());
    ASSERT_TRUE(surface.isAvailable());
    int cameBack = 0;
    surface.onBufferFree = [&] { ++cameBack; };
    window->destroy();
    for (int frame = 0; frame < 2; ++frame) {
        QImage* picture = surface.beginFrame(QSize(8, 8));
        ASSERT_NE(picture, nullptr);
        picture->fill(Qt::red);
        surface.present(picture->rect(), QPoint(0, 0));
    }
    EXPECT_EQ(surface.beginFrame(QSize(8, 8)), nullptr);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return cameBack > 0; }));
    EXPECT_NE(surface.beginFrame(QSize(8, 8)), nullptr);
}
