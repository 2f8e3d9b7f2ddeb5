#include <QuorlinPlatform/Windows/X11WindowSurface.h>

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QPainter>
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

// A part within the copy limit goes out as a copy: the picture is free at once and is the one
// handed out for the next frame (it holds the latest pixels), with no word from the server waited
// for; a larger part is read from the picture as before. Either way the window shows the part
// where it was put, and nothing beside it changes.
TEST(X11WindowSurfaceX11, SmallPartsGoOutAsCopiesAndLeaveThePictureFree)
{
    QUORLIN_REQUIRE_X11();
    BareWindow window;
    window.show();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window.isExposed(); }));
    X11WindowSurface surface(&window);
    ASSERT_TRUE(surface.isAvailable());
    const QSize size(64, 48);
    surface.setCopiedPartLimit(10 * 10 * 4);
    const auto id = static_cast<quint32>(window.winId());

    struct Case {
        const char* name;
        QRect part;
        QPoint to;
        bool copied;
    };
    const Case cases[] = {
        { "a part at the limit", QRect(3, 4, 10, 10), QPoint(20, 10), true },
        { "a thin part", QRect(0, 40, 33, 2), QPoint(1, 44), true },
        { "a part a row over the limit", QRect(5, 5, 10, 11), QPoint(40, 20), false },
        { "the whole picture", QRect(QPoint(0, 0), size), QPoint(0, 0), false },
    };
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return surface.isIdle(); }));
            QImage* picture = surface.beginFrame(size);
            ASSERT_NE(picture, nullptr);
            const uchar* bits = picture->constBits();
            const QRgb colour = qRgb(30 + 40 * round, 200, int(c.part.width()));
            picture->fill(Qt::transparent);
            {
                QPainter painter(picture);
                painter.fillRect(c.part, QColor(colour));
            }
            // A pixel of the window just outside the part keeps what it showed.
            const QPoint outside = c.to + QPoint(c.part.width(), 0);
            const bool outsideInWindow = outside.x() < size.width();
            const quint32 before = outsideInWindow ? X11Test::windowPixel(id, outside) : 0;
            surface.present(c.part, c.to);
            EXPECT_EQ(surface.isIdle(), c.copied);
            QImage* next = surface.beginFrame(size);
            ASSERT_NE(next, nullptr) << "one picture is always free after one put";
            EXPECT_EQ(next->constBits() == bits, c.copied)
                << "the picture put as a copy is drawn into again; one the server still reads is not";
            const QPoint corner = c.to + QPoint(c.part.width() - 1, c.part.height() - 1);
            ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                return X11Test::windowPixel(id, c.to) == (colour & 0xffffffu)
                    && X11Test::windowPixel(id, corner) == (colour & 0xffffffu);
            }));
            if (outsideInWindow) {
                EXPECT_EQ(X11Test::windowPixel(id, outside), before);
            }
        }
    }
}

// An owner that draws while the server reads gets the picture put last back at once, frame after
// frame with no turn of the event loop and no word from the server, whatever the size of the part;
// each frame painted whole into the parts it puts, the window ends showing the last frame, also
// where the parts of earlier frames lay, and nothing outside the parts reaches it.
TEST(X11WindowSurfaceX11, AnOwnerThatDrawsWhileTheServerReadsKeepsOnePictureAndShowsTheLastFrame)
{
    QUORLIN_REQUIRE_X11();
    BareWindow window;
    window.show();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window.isExposed(); }));
    X11WindowSurface surface(&window);
    ASSERT_TRUE(surface.isAvailable());
    surface.setDrawsWhileServerReads(true);
    const auto id = static_cast<quint32>(window.winId());
    const QSize size(64, 48);

    // A band that moves right two columns a frame; each frame puts where the band was and is.
    const QRgb ground = qRgb(10, 20, 30);
    const QRgb band = qRgb(220, 200, 40);
    // Rows the owner never puts: the window keeps what it showed there.
    const QRect untouched(0, 40, 64, 8);
    const quint32 untouchedBefore = X11Test::windowPixel(id, untouched.center());
    QImage* first = surface.beginFrame(size);
    ASSERT_NE(first, nullptr);
    // Painted there but never put: a colour the window does not show there.
    first->fill(untouchedBefore == 0x5a5a5au ? qRgb(91, 90, 90) : qRgb(90, 90, 90));
    {
        QPainter painter(first);
        painter.fillRect(QRect(0, 0, 64, 40), QColor(ground));
    }
    surface.present(QRect(0, 0, 64, 40), QPoint(0, 0));
    const uchar* bits = first->constBits();
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        QImage* picture = surface.beginFrame(size);
        ASSERT_NE(picture, nullptr) << "the picture put last is not handed out at once";
        EXPECT_EQ(picture->constBits(), bits);
        EXPECT_TRUE(surface.isIdle());
        const QRect was(2 * frame, 0, 10, 40);
        const QRect is = was.translated(2, 0);
        {
            QPainter painter(picture);
            painter.fillRect(was, QColor(ground));
            painter.fillRect(is, QColor(band));
        }
        // The last frame whole; the others in two parts.
        if (frame == 11)
            surface.present(QRect(0, 0, 64, 40), QPoint(0, 0));
        else
            surface.present(QRegion(was) | is);
    }
    const QRect last(24, 0, 10, 40);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return X11Test::windowPixel(id, last.topLeft()) == (band & 0xffffffu)
            && X11Test::windowPixel(id, last.bottomRight()) == (band & 0xffffffu);
    }));
    for (const QPoint& p : { QPoint(0, 0), QPoint(23, 20), QPoint(34, 39), QPoint(63, 0) })
        EXPECT_EQ(X11Test::windowPixel(id, p), ground & 0xffffffu) << p.x() << "," << p.y();
    EXPECT_EQ(X11Test::windowPixel(id, untouched.center()), untouchedBefore);
}
