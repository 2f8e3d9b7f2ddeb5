#include "Capture/X11DamageTracker.h"

#include "DisplayFrameSourceX11Support.h"
#include "ForeignX11Window.h"

#include <QuorlinPlatform/Capture/LinuxDisplayFrameSource.h>

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// Whether the tracker still says nothing changed in `area` once half a second has passed for
// reports to come in.
bool staysQuiet(X11DamageTracker& tracker, const QRect& area)
{
    QTest::qWait(500);
    return !tracker.takeDamage(area);
}

// Until the tracker says something changed in `area`.
bool reportsChange(X11DamageTracker& tracker, const QRect& area)
{
    return QuorlinTest::waitUntil([&] { return tracker.takeDamage(area); });
}

} // namespace

// With our windows left out, what our own window does over a part of the screen counts for
// nothing there, while another program's window coming, being restacked, moving or going beneath
// ours counts each time, and only where it lies. A tracker that counts our windows, watching
// alongside, hears our window's moves. Several rounds in one tracker.
TEST(X11DamageTrackerX11, WithOurWindowsLeftOutOnlyOtherProgramsChangesCount)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(LinuxDisplayFrameSource().canLeaveOutOwnWindows());
    const QRect area(520, 280, 260, 200);
    const QRect elsewhere(area.topLeft() + QPoint(500, 0), QSize(100, 100));
    SolidWidget ours(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(showAt(ours, QRect(area.topLeft() + QPoint(40, 40), QSize(140, 110))));
    const std::unique_ptr<X11DamageTracker> tracker = X11DamageTracker::open(X11DamageTracker::OwnWindows::leftOut);
    const std::unique_ptr<X11DamageTracker> counting = X11DamageTracker::open(X11DamageTracker::OwnWindows::counted);
    ASSERT_TRUE(tracker);
    ASSERT_TRUE(counting);
    staysQuiet(*tracker, area);

    const QColor colours[] = { QColor(0xd0, 0x20, 0x20), QColor(0x20, 0xb0, 0x40), QColor(0x20, 0x40, 0xc0) };
    for (int round = 0; round < 3; ++round) {
        // Our window glides over the part, repaints, goes and comes back.
        counting->takeDamage(area);
        glideAcross(ours, area, { colours[0], colours[1], colours[2] }, 40);
        EXPECT_TRUE(staysQuiet(*tracker, area)) << "round " << round << ": our own window counted";
        EXPECT_TRUE(reportsChange(*counting, area)) << "round " << round << ": the counting tracker heard nothing";

        {
            // Another program's window elsewhere: nothing here.
            ForeignX11Window away(elsewhere, QList<QColor>(4, colours[round]));
            ASSERT_TRUE(away.isValid());
            away.lower();
            EXPECT_TRUE(staysQuiet(*tracker, area)) << "round " << round << ": a window elsewhere counted here";
        }
        EXPECT_TRUE(staysQuiet(*tracker, area)) << "round " << round << ": a window going elsewhere counted here";

        // Another program's window comes beneath ours, is restacked, moves off and goes.
        auto beneath = std::make_unique<ForeignX11Window>(area.adjusted(30, 30, -30, -30), QList<QColor>(4, colours[round]));
        ASSERT_TRUE(beneath->isValid());
        ours.raise();
        EXPECT_TRUE(reportsChange(*tracker, area)) << "round " << round << ": a window coming beneath ours";
        // Its first paint may come in a report of its own: taken before the restack.
        staysQuiet(*tracker, area);
        beneath->lower();
        EXPECT_TRUE(reportsChange(*tracker, area)) << "round " << round << ": a restack beneath ours";
        beneath.reset();
        EXPECT_TRUE(reportsChange(*tracker, area)) << "round " << round << ": a window going from beneath ours";
        EXPECT_TRUE(staysQuiet(*tracker, area)) << "round " << round << ": after the window went";
    }
}

// For pictures that leave out only the windows that show the pointer: a pointer window of ours
// gliding over the part counts for nothing, while a wide window of ours (a stage) counts as any
// other program's, each of its repaints only where it lies.
TEST(X11DamageTrackerX11, WithOnlyThePointersWindowsLeftOutOurOtherWindowsCountWhereTheyRepaint)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(LinuxDisplayFrameSource().canLeaveOutOwnWindows());
    const QRect area(520, 280, 260, 200);
    // A repaint of part of the wide window, by its place in the window (window coordinates).
    const QRect stagePlace(area.topLeft() - QPoint(200, 100), QSize(900, 500));
    SolidWidget stage(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    stage.setColour(QColor(0x30, 0x30, 0x30));
    ASSERT_TRUE(showAt(stage, stagePlace));
    SolidWidget loupe(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    loupe.winId();
    DisplayFrameSource::registerPointerWindow(quint32(loupe.winId()));
    ASSERT_TRUE(showAt(loupe, QRect(area.topLeft() + QPoint(40, 40), QSize(140, 110))));
    const std::unique_ptr<X11DamageTracker> tracker
        = X11DamageTracker::open(X11DamageTracker::OwnWindows::onlyPointerWindowsLeftOut);
    ASSERT_TRUE(tracker);
    staysQuiet(*tracker, area);

    const QColor colours[] = { QColor(0xd0, 0x20, 0x20), QColor(0x20, 0xb0, 0x40), QColor(0x20, 0x40, 0xc0) };
    const struct {
        QRect repaint; // in the stage's coordinates
        bool counts;
        const char* name;
    } repaints[] = {
        { QRect(area.topLeft() - stagePlace.topLeft() + QPoint(20, 20), QSize(60, 40)), true, "within the part" },
        { QRect(QPoint(stagePlace.width() - 80, stagePlace.height() - 60), QSize(60, 40)), false, "far from it" },
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        glideAcross(loupe, area, { colours[0], colours[1], colours[2] }, 40);
        loupe.show();
        EXPECT_TRUE(staysQuiet(*tracker, area)) << "the pointer's window counted";
        for (const auto& repaint : repaints) {
            SCOPED_TRACE(repaint.name);
            stage.setColour(colours[round]);
            stage.repaint(repaint.repaint);
            if (repaint.counts)
                EXPECT_TRUE(reportsChange(*tracker, area)) << "our stage's repaint went unheard";
            else
                EXPECT_TRUE(staysQuiet(*tracker, area)) << "our stage's repaint elsewhere counted here";
            staysQuiet(*tracker, area);
        }
    }
    DisplayFrameSource::unregisterPointerWindow(quint32(loupe.winId()));
}
