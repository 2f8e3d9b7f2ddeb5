#include <QuorlinRecordingKit/Border/RecordingRegionBorderWindow.h>
#include <QuorlinRecordingKit/HUD/RecordingHUDWindow.h>

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HUDState : public RecordingHUDStateProviding {
public:
    std::optional<QDateTime> recordingStartDate() const override { return start; }
    bool isRecordingPaused() const override { return paused; }
    bool recordingSessionIsRecording() override { return session; }
    QList<RecordingHUDTimelineEvent> recordingHUDTimelineEvents() override { return events; }

    std::optional<QDateTime> start;
    bool paused = false;
    bool session = false;
    QList<RecordingHUDTimelineEvent> events;
};

} // namespace

TEST(RecordingHUDWindow, ElapsedTimeReadsHoursMinutesSeconds)
{
    const QDateTime start(QDate(2025, 3, 1), QTime(10, 0, 0));
    EXPECT_EQ(RecordingHUDWindow::elapsedString(start, start.addSecs(3725)), QStringLiteral("01:02:05"));
    EXPECT_EQ(RecordingHUDWindow::elapsedString(start, start.addSecs(100 * 3600)), QStringLiteral("100:00:00"));
    EXPECT_EQ(RecordingHUDWindow::elapsedString(std::nullopt, start), QStringLiteral("00:00:00"));
}

TEST(RecordingHUDWindow, SizeFollowsTheSessionAndMarksSpreadOverTheTrack)
{
    HUDState state;
    RecordingHUDWindow hud(state, [] {});
    hud.positionAtTopRight(QRect(0, 30, 1920, 1050));
    EXPECT_EQ(hud.size(), QSize(180, 40));
    EXPECT_EQ(hud.pos(), QPoint(1920 - 180 - 20, 50));
    state.session = true;
    hud.positionAtTopRight(QRect(0, 30, 1920, 1050));
    EXPECT_EQ(hud.size(), QSize(180, 62));
    const QList<RecordingHUDTimelineEvent> events { { 10, RecordingHUDTimelineEventKind::slideChanged() },
        { 40, RecordingHUDTimelineEventKind::bookmark(std::nullopt) } };
    EXPECT_DOUBLE_EQ(RecordingHUDWindow::markX(events, 0, 140), 35);
    EXPECT_DOUBLE_EQ(RecordingHUDWindow::markX(events, 1, 140), 140);
}

TEST(RecordingHUDWindow, AClickTogglesPauseButADragMovesThePanel)
{
    HUDState state;
    int toggles = 0;
    RecordingHUDWindow hud(state, [&] { ++toggles; });
    hud.positionAtTopRight(QRect(0, 0, 1920, 1080));
    hud.show();
    const QPoint button = hud.pauseButtonRect().center();
    QTest::mouseClick(&hud, Qt::LeftButton, {}, button);
    EXPECT_EQ(toggles, 1);
    // A press that travels 10 points is a drag: no toggle, the panel moved.
    const QPoint before = hud.pos();
    QTest::mousePress(&hud, Qt::LeftButton, {}, button);
    QMouseEvent move(QEvent::MouseMove, QPointF(button + QPoint(10, 0)),
        hud.mapToGlobal(QPointF(button + QPoint(10, 0))), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&hud, &move);
    QTest::mouseRelease(&hud, Qt::LeftButton, {}, button + QPoint(10, 0));
    EXPECT_EQ(toggles, 1);
    EXPECT_NE(hud.pos(), before);
}

TEST(RecordingRegionBorderWindow, BarsLieOutsideExceptWhereTheDisplayEnds)
{
    const QRect display(0, 0, 1920, 1080);
    struct Case {
        QRect region;
        QList<QRect> bars; // global: top, bottom, left, right
    } cases[] = {
        // In the middle: all four outside.
        { { 100, 100, 200, 100 },
            { { 96, 96, 208, 4 }, { 96, 200, 208, 4 }, { 96, 100, 4, 100 }, { 300, 100, 4, 100 } } },
        // The whole display: all four inside.
        { display, { { 0, 0, 1920, 4 }, { 0, 1076, 1920, 4 }, { 0, 0, 4, 1080 }, { 1916, 0, 4, 1080 } } },
        // Touching the left edge only: the left bar inside.
        { { 0, 100, 200, 100 }, { { 0, 96, 204, 4 }, { 0, 200, 204, 4 }, { 0, 100, 4, 100 }, { 200, 100, 4, 100 } } },
    };
    for (const Case& c : cases) {
        const QRect frame = RecordingRegionBorderWindow::windowFrame(display, c.region);
        QList<QRect> bars = RecordingRegionBorderWindow::barRects(
            c.region.translated(-frame.topLeft()), 4, QRect(QPoint(), frame.size()));
        for (QRect& bar : bars)
            bar.translate(frame.topLeft());
        EXPECT_EQ(bars, c.bars) << c.region.x() << "," << c.region.y();
        for (const QRect& bar : bars) {
            if (c.region != display && c.region.x() > 0) {
                EXPECT_FALSE(bar.intersects(c.region));
            }
        }
    }
}

// The webcam button: a click presses it only while it is enabled, a drag that starts on it moves
// the panel instead, its tooltip is its own, and without a control there is no button.
TEST(RecordingHUDWindow, TheWebcamButtonPressesOnlyWhileEnabledAndNamesItsState)
{
    HUDState state;
    RecordingHUDWindow hud(state, [] {});
    EXPECT_FALSE(hud.hasWebcamControl());
    EXPECT_TRUE(hud.webcamButtonRect().isEmpty());

    bool on = true;
    bool enabled = true;
    int pauses = 0;
    RecordingHUDWindow withCamera(state, [&] { ++pauses; });
    withCamera.setWebcamControl({ [&] { return on; }, [&] { return enabled; },
        [&] { return on ? QStringLiteral("off please") : QStringLiteral("cannot"); }, [&] { on = !on; } });
    withCamera.positionAtTopRight(QRect(0, 0, 1920, 1080));
    withCamera.show();
    const QRect camera = withCamera.webcamButtonRect();
    ASSERT_FALSE(camera.isEmpty());
    EXPECT_FALSE(camera.intersects(withCamera.pauseButtonRect()));
    EXPECT_TRUE(QRect(QPoint(0, 0), withCamera.size()).contains(camera));
    EXPECT_EQ(withCamera.toolTipAt(camera.center()), QStringLiteral("off please"));
    EXPECT_EQ(withCamera.toolTipAt(withCamera.pauseButtonRect().center()), QStringLiteral("Pause recording"));

    QTest::mouseClick(&withCamera, Qt::LeftButton, {}, camera.center());
    EXPECT_FALSE(on);
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(withCamera.toolTipAt(camera.center()), QStringLiteral("cannot"));
    enabled = false;
    QTest::mouseClick(&withCamera, Qt::LeftButton, {}, camera.center());
    EXPECT_FALSE(on) << "a disabled button does nothing";

    enabled = true;
    QTest::mousePress(&withCamera, Qt::LeftButton, {}, camera.center());
    const QPoint away = camera.center() + QPoint(0, 12);
    QMouseEvent move(
        QEvent::MouseMove, QPointF(away), withCamera.mapToGlobal(QPointF(away)), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&withCamera, &move);
    QTest::mouseRelease(&withCamera, Qt::LeftButton, {}, camera.center());
    EXPECT_FALSE(on) << "a drag from the button is no press";
}

TEST(RecordingHUDWindow, TheDotBreathesAndItsRingGrowsAndFadesForEver)
{
    using Pulse = RecordingHUDWindow::Pulse;
    struct Case {
        double seconds;
        bool paused;
        Pulse pulse;
    } cases[] = {
        // Eased in and out over 0.9 s, then back over the next 0.9 s, and again.
        { 0.0, false, { 0.55, 1.0, 0.8 } },
        { 0.45, false, { 0.775, 1.175, 0.4 } },
        { 0.9, false, { 1.0, 1.35, 0.0 } },
        { 1.35, false, { 0.775, 1.175, 0.4 } },
        { 1.8, false, { 0.55, 1.0, 0.8 } },
        { 90.0 + 0.9, false, { 1.0, 1.35, 0.0 } },
        // Paused: a half-transparent dot, no ring, whatever the time.
        { 0.9, true, { 0.5, 1.0, 0.0 } },
        { 0.3, true, { 0.5, 1.0, 0.0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << (c.paused ? " paused" : ""));
        const Pulse pulse = RecordingHUDWindow::pulseAt(c.seconds, c.paused);
        EXPECT_NEAR(pulse.dotOpacity, c.pulse.dotOpacity, 1e-6);
        EXPECT_NEAR(pulse.ringScale, c.pulse.ringScale, 1e-6);
        EXPECT_NEAR(pulse.ringOpacity, c.pulse.ringOpacity, 1e-6);
    }
    // Eased: a quarter of the way in time is less than a quarter of the way.
    EXPECT_LT(RecordingHUDWindow::pulseAt(0.225, false).ringScale, 1.0 + 0.35 / 4);
    // The pulse repaints only its own corner of the panel.
    const QRect pulse = RecordingHUDWindow::pulseRect();
    EXPECT_TRUE(QRect(0, 0, RecordingHUDWindow::panelWidth, RecordingHUDWindow::compactHeight).contains(pulse));
    EXPECT_LT(pulse.width(), RecordingHUDWindow::panelWidth / 4);
}
