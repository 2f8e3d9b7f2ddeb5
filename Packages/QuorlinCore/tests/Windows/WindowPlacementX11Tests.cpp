#include <QuorlinCore/Windows/WindowPlacement.h>

#include <SplitMonitors.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

// A framed document window wider than a 960-pixel display, opened on each half of a split screen
// several times: once the window manager has framed it, the frame (title bar included) lies
// wholly on that display's available area.
TEST(WindowPlacementX11, AWideFramedWindowOpensWhollyOnANarrowDisplay)
{
    QUORLIN_REQUIRE_X11();
    X11Test::SplitMonitors split(QStringLiteral("PLACE"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    for (int round = 0; round < 2; ++round) {
        for (QScreen* screen : QGuiApplication::screens()) {
            SCOPED_TRACE(screen->name().toStdString());
            const QRect available = screen->availableGeometry();
            ASSERT_LT(available.width(), 1040);
            QWidget window(nullptr, Qt::Window);
            window.setWindowTitle(QStringLiteral("Placement"));
            window.setMinimumSize(640, 390);
            WindowPlacement::centre(&window, screen, QSize(1040, 720));
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, QuorlinTest::loadedMachineCeilingMs));
            // The window manager's frame comes a moment after the window shows.
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window.windowHandle()->frameMargins().isNull(); }));
            const QRect frame = window.frameGeometry();
            EXPECT_TRUE(available.contains(frame))
                << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                << " outside " << available.x() << "," << available.y() << " " << available.width() << "x"
                << available.height();
            EXPECT_LE(window.width(), available.width());
            EXPECT_GE(window.width(), 640);
        }
    }
}
