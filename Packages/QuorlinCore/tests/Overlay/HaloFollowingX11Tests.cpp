// The halo's window moved by the input monitor's own thread on a real X server: it lands where
// the pointer is without a report reaching the application, the pointer held back is reported
// before a click and when following ends, and near a display's edge the application takes over.
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Overlay/HaloWindow.h>
#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <QuorlinPlatform/Display/FakeCompositingStatus.h>
#include <QuorlinPlatform/Input/LinuxGlobalInputMonitor.h>

#include <FakeOverlaySettings.h>
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {
class HaloFollowingX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QuorlinTest::hasX11Display())
            GTEST_SKIP() << "needs an X display (run through scripts/test.sh)";
        if (QGuiApplication::primaryScreen()->devicePixelRatio() != 1.0)
            GTEST_SKIP() << "the follower works at a scale factor of 1";
        MediaClock::setSource([this] { return now; });
        auto status = std::make_unique<FakeCompositingStatus>();
        status->compositing = true;
        CompositingStatus::setShared(std::move(status));
        settings.halo = true;
        overlay = std::make_unique<OverlayWindow>(QGuiApplication::primaryScreen(), &settings);
        overlay->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.get(), QuorlinTest::loadedMachineCeilingMs));
        halo = overlay->haloWindow();

        // What the application does with the monitor's reports: the overlay follows the pointer
        // and shows clicks.
        QObject::connect(&monitor, &GlobalInputMonitor::pointerMoved, &receiver, [this](const QPoint& p) {
            reports << QStringLiteral("move %1,%2").arg(p.x()).arg(p.y());
            overlay->updateCursor(yUp(p));
        });
        QObject::connect(&monitor, &GlobalInputMonitor::buttonPressed, &receiver, [this](int button, const QPoint& p) {
            reports << QStringLiteral("button %1").arg(button);
            overlay->showClick(yUp(p), button == 1);
        });
        int grabs = 0;
        QObject::connect(&monitor, &GlobalInputMonitor::grabsApplied, &receiver, [&grabs](int) { ++grabs; });
        ASSERT_EQ(monitor.start(), GlobalInputMonitor::StartResult::started);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return grabs > 0; }));
        halo->setFollower(monitor.pointerFollower());
    }
    void TearDown() override
    {
        if (halo)
            halo->setFollower(nullptr);
        monitor.stop();
        overlay.reset();
        MediaClock::setSource({});
        CompositingStatus::setShared(nullptr);
    }

    // The pixel's centre in global y-up coordinates, as the application hands the pointer on.
    static QPointF yUp(const QPoint& qtPixel) { return ScreenCoordinates::fromQt(QPointF(qtPixel) + QPointF(0.5, 0.5)); }
    static QString moveTo(const QPoint& p) { return QStringLiteral("move %1,%2").arg(p.x()).arg(p.y()); }
    // The halo's window as the X server has it.
    static QRect haloOnServer()
    {
        for (const X11Test::ShownWindow& window : X11Test::shownWindowsOfThisProcess(QRect(-32000, -32000, 64000, 64000)))
            if (window.title == QLatin1String("Quorlin Halo"))
                return window.geometry;
        return {};
    }
    // Where the application itself puts the halo for a pointer at `pointer`.
    QRect placedFor(const QPoint& pointer) const
    {
        FakeOverlaySettings same;
        same.halo = true;
        const QPoint onDisplay = pointer - overlay->screen()->geometry().topLeft();
        const QRect reach
            = OverlayView::haloBounds(same, QPointF(onDisplay) + QPointF(0.5, 0.5), overlay->overlayView()->compositing());
        return reach.intersected(QRect(QPoint(0, 0), overlay->screen()->geometry().size()))
            .translated(overlay->screen()->geometry().topLeft());
    }
    // Puts the pointer at `pointer` and the halo with it, by the application. The last step is a
    // move the monitor reports before it follows: every report of the moves before it has come.
    void start(const QPoint& pointer)
    {
        halo->setFollower(nullptr);
        ASSERT_TRUE(X11Test::movePointerTo(pointer.x() - 1, pointer.y()));
        ASSERT_TRUE(X11Test::movePointerBy(1, 0));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return reports.contains(moveTo(pointer)); }))
            << qPrintable(reports.join(u' '));
        halo->setFollower(monitor.pointerFollower());
        // (A click's ring may still be fading on the overlay.)
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            overlay->updateCursor(yUp(pointer));
            halo->flushMove();
            return halo->isFollowed();
        }));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return haloOnServer() == placedFor(pointer); }));
        reports.clear();
    }

    double now = 50.0;
    FakeOverlaySettings settings;
    LinuxGlobalInputMonitor monitor;
    QObject receiver;
    std::unique_ptr<OverlayWindow> overlay;
    HaloWindow* halo = nullptr;
    QStringList reports;
};
} // namespace

// Moved by hand, the halo lands where the pointer is, and nothing reaches the application until
// a click, which comes after the pointer's place: its ring shows where the click was. Twice.
TEST_F(HaloFollowingX11, TheHaloFollowsUnheardAndTheClickComesAfterThePointer)
{
    const QRect display = overlay->screen()->geometry();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const QPoint from = display.center() + QPoint(-120 + 40 * round, -60);
        start(from);
        for (int step = 0; step < 20; ++step) {
            ASSERT_TRUE(X11Test::movePointerBy(4, 3));
            QTest::qWait(5);
        }
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QCursor::pos() != from; }));
        const QPoint to = QCursor::pos();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return haloOnServer() == placedFor(to); }))
            << "the halo's window stays at " << haloOnServer().x() << "," << haloOnServer().y();
        QTest::qWait(100);
        EXPECT_TRUE(reports.isEmpty()) << qPrintable(reports.join(u' '));
        EXPECT_TRUE(halo->isFollowed());

        ASSERT_TRUE(X11Test::clickButton(1));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return reports.contains(QStringLiteral("button 1")); }));
        EXPECT_EQ(reports.join(u' '), moveTo(to) + QStringLiteral(" button 1"));
        // The ring takes the halo back to the overlay, at the pointer.
        EXPECT_FALSE(halo->isFollowed());
        const QPoint onDisplay = to - display.topLeft();
        const QPoint device(int(overlay->overlayView()->cursorPosition().x()),
            overlay->height() - 1 - int(overlay->overlayView()->cursorPosition().y()));
        EXPECT_EQ(device, onDisplay);
        EXPECT_TRUE(overlay->overlayView()->paintedBounds().contains(onDisplay));
        now += 5; // the ring is gone
        overlay->overlayView()->update();
    }
}

// Near a display's edge the halo is cut: the pointer is reported and the application places it;
// back in the middle the monitor follows again. Following stopped by the application reports the
// pointer it held back.
TEST_F(HaloFollowingX11, TheApplicationTakesOverAtTheEdgeAndWhenFollowingStops)
{
    const QRect display = overlay->screen()->geometry();
    const QPoint middle = display.center();
    start(middle);

    ASSERT_TRUE(X11Test::movePointerBy(-(middle.x() - display.left() - 3), 0));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QCursor::pos() != middle; }));
    const QPoint edge = QCursor::pos();
    ASSERT_LT(edge.x() - display.left(), 40) << "the pointer is near the edge";
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return reports.contains(moveTo(edge)); }))
        << qPrintable(reports.join(u' '));
    halo->flushMove();
    EXPECT_FALSE(halo->isFollowed()) << "a cut halo is the application's";
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return haloOnServer() == placedFor(edge); }));

    reports.clear();
    ASSERT_TRUE(X11Test::movePointerBy(middle.x() - edge.x(), 0));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QCursor::pos() != edge; }));
    const QPoint back = QCursor::pos();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return reports.contains(moveTo(back)); }))
        << qPrintable(reports.join(u' '));
    halo->flushMove();
    EXPECT_TRUE(halo->isFollowed());
    reports.clear();

    ASSERT_TRUE(X11Test::movePointerBy(30, 20));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QCursor::pos() != back; }));
    const QPoint held = QCursor::pos();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return haloOnServer() == placedFor(held); }));
    EXPECT_TRUE(reports.isEmpty()) << qPrintable(reports.join(u' '));
    halo->setFollower(nullptr);
    EXPECT_FALSE(halo->isFollowed());
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return reports == QStringList { moveTo(held) }; }))
        << qPrintable(reports.join(u' '));
    halo->flushMove();
    EXPECT_EQ(haloOnServer(), placedFor(held));
}

// While a window of ours has the pointer's moves (a drag on the canvas) the monitor does not even
// hear them; following that starts meanwhile hears them again, and the halo lands where the
// pointer is.
TEST_F(HaloFollowingX11, FollowingThatStartsWhileAWindowOfOursHasTheMovesFollows)
{
    const QRect display = overlay->screen()->geometry();
    start(display.center() + QPoint(-80, -40));
    halo->setFollower(nullptr);
    monitor.setPointerMovesReportedElsewhere(true);
    reports.clear();
    const QPoint before = QCursor::pos();
    for (int step = 0; step < 10; ++step)
        ASSERT_TRUE(X11Test::movePointerBy(3, 2));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QCursor::pos() != before; }));
    QTest::qWait(100);
    EXPECT_TRUE(reports.isEmpty()) << qPrintable(reports.join(u' '));

    // The window reports where the pointer went, and the halo is alone again.
    const QPoint from = QCursor::pos();
    halo->setFollower(monitor.pointerFollower());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        overlay->updateCursor(yUp(from));
        halo->flushMove();
        return halo->isFollowed();
    }));
    for (int step = 0; step < 10; ++step)
        ASSERT_TRUE(X11Test::movePointerBy(4, 3));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QCursor::pos() != from; }));
    const QPoint to = QCursor::pos();
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return haloOnServer() == placedFor(to); }))
        << "the halo's window stays at " << haloOnServer().x() << "," << haloOnServer().y();
    monitor.setPointerMovesReportedElsewhere(false);
}
