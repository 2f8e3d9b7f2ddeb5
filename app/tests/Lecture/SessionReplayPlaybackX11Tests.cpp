// The replay window's sound as a teacher hears it, in one launch of the application: three plays,
// a pause and a resume, and seeks by a click on the time bar, a drag of its knob, a click on a
// bookmark mark and on a page bar, each followed by sound from the right place and a clock that
// moves on screen. The session's audio holds a different tone in every second, so the tone heard
// on the system sink's monitor says where the player is. Pointer and keys come from outside
// (xdotool), as a user's do.
#include "../App/DesktopProbe.h"
#include "DeckFixtures.h"
#include "SinkMonitorRecording.h"

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// A minute, so that no play reaches the end while a step waits for its sound and its clock on a
// busy machine: a play that ended there would take the next click on Play/Pause as a new play
// from the start.
constexpr int toneSeconds = 60;
constexpr int recordRate = SinkMonitorRecording::rate;

// The replay window's parts, measured on its content (the window manager's frame is outside it):
// the session list takes the first 220 points and a divider, the stage the rest. From the bottom
// up: the transport row (play button, audio sign, the clock, the seek bar, the duration, the split
// button) 32 points above the bottom edge, the marks strip (62 points in from the stage's sides)
// 62 points up, and the page bars (14 points in) 90 points up.
// xdotool reports the content's corner under openbox one point right of and a title bar's height
// (20 points) below where it shows.
struct Layout {
    QRect frame;
    static constexpr int stageLeft = 221;
    QRect content() const { return frame.translated(-1, -20); }
    int left() const { return content().left() + stageLeft; }
    int right() const { return content().left() + content().width(); }
    int bottom() const { return content().top() + content().height(); }
    int transportY() const { return bottom() - 32; }
    QPoint playButton() const { return QPoint(left() + 35, transportY()); }
    QRect clock() const { return QRect(left() + 72, transportY() - 9, 60, 18); }
    // The seek bar's groove, end to end, and half the knob's width (found on the screen).
    int barLeft = 0;
    int barRight = 0;
    int knobHalf = 0;
    QPoint barAt(double fraction) const
    {
        return QPoint(
            int(std::lround(barLeft + knobHalf + fraction * (barRight - barLeft - 2 * knobHalf))), transportY());
    }
    QPoint markAt(double fraction) const
    {
        const int from = left() + 62;
        const int to = right() - 62;
        return QPoint(int(std::lround(from + fraction * (to - from))), bottom() - 62);
    }
    QPoint pageBar(double fromFraction, double toFraction) const
    {
        const int from = left() + 14;
        const int to = right() - 14;
        return QPoint(int(std::lround(from + (fromFraction + toFraction) / 2 * (to - from))), bottom() - 90);
    }
};

} // namespace

TEST(SessionReplayPlaybackX11, PlaysPausesAndSeeksWithSoundFromTheRightPlaceInOneLaunch)
{
    QUORLIN_REQUIRE_X11();
    if (qEnvironmentVariableIsEmpty("QUORLIN_TEST_SERVICES"))
        GTEST_SKIP() << "needs the sound server of scripts/with-services.sh";
    AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString sessions = home.path(QStringLiteral("sessions"));
    ASSERT_TRUE(QDir().mkpath(sessions));
    ASSERT_TRUE(home.writeSettings(QStringLiteral(R"({"sessionStoragePath": "%1"})").arg(sessions).toUtf8()));

    // A minute of audio, one tone a second; two pages, the second shown from 8.5 s, and a
    // bookmark at 12.5 s (half-way through a tone, so a seek there lands inside it).
    const QString deck = QDir(sessions).filePath(QStringLiteral("deck.pdf"));
    ASSERT_TRUE(DeckFixtures::writeFile(deck,
        DeckFixtures::pdf(
            { { QSizeF(800, 450), 0, QColor(0, 200, 0), {} }, { QSizeF(800, 450), 0, QColor(0, 0, 220), {} } })));
    ASSERT_TRUE(DeckFixtures::run(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), SinkMonitorRecording::toneSource(toneSeconds), QStringLiteral("-c:a"),
            QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"),
            QDir(sessions).filePath(QStringLiteral("lesson.m4a")) }));
    LectureSession session;
    session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), QTimeZone::utc());
    session.sourceURL = deck;
    session.sourceName = QStringLiteral("deck.pdf");
    session.audioFile = QStringLiteral("lesson.m4a");
    session.events = { { 0.0, SessionEvent::slideChanged(0) }, { 8.5, SessionEvent::slideChanged(1) },
        { 12.5, SessionEvent::bookmark(QStringLiteral("Key"), SessionBookmarkCategory::important) },
        { double(toneSeconds), SessionEvent::slideChanged(1) } };
    const QString json = QDir(sessions).filePath(QStringLiteral("lesson.json"));
    ASSERT_TRUE(session.write(json));

    SinkMonitorRecording monitor(home.environment());
    ASSERT_TRUE(monitor.started()) << "no audio from sysaudio.monitor";

    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(QLatin1String("Quorlin: status item installed"));
    })) << qPrintable(app.log());
    {
        RunningApp handOver(home.environment(), { json });
        ASSERT_TRUE(handOver.started());
        handOver.process().waitForFinished(applicationExitCeilingMs);
    }
    DesktopProbe probe(home.environment());
    QStringList windows;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        windows = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("Session Replay") });
        return !windows.isEmpty();
    })) << qPrintable(app.log());
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return app.log().contains(QLatin1String("Quorlin: SessionReplayModel.load done")); }));
    Layout layout { probe.windowRect(windows.first()) };
    QTemporaryDir shots;
    auto screen = [&] { return probe.screenshot(shots); };

    // The seek bar, found on the screen: along the transport row, between the clock and the
    // duration, the longest stretch unlike the window's background; the knob (brightest there)
    // stands at its left end while the clock reads 00:00.
    {
        QImage picture;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            picture = screen();
            if (picture.isNull())
                return false;
            const QRgb background = picture.pixel(layout.right() - 5, layout.transportY() - 16);
            int runStart = -1, bestStart = -1, bestEnd = -1, gap = 0;
            for (int x = layout.clock().right(); x < layout.right() - 60; ++x) {
                const bool unlike = picture.pixel(x, layout.transportY()) != background;
                if (unlike) {
                    if (runStart < 0)
                        runStart = x;
                    gap = 0;
                    if (x - runStart > bestEnd - bestStart) {
                        bestStart = runStart;
                        bestEnd = x;
                    }
                } else if (runStart >= 0 && ++gap > 2) {
                    runStart = -1;
                }
            }
            if (bestEnd - bestStart < 200)
                return false;
            layout.barLeft = bestStart;
            layout.barRight = bestEnd;
            // The knob: the brightest run of points from the bar's left end.
            int brightest = 0;
            for (int x = bestStart; x < bestStart + 40; ++x)
                brightest = std::max(brightest, QColor(picture.pixel(x, layout.transportY())).lightness());
            int first = -1, last = -1;
            for (int x = bestStart; x < bestStart + 40; ++x) {
                if (QColor(picture.pixel(x, layout.transportY())).lightness() >= brightest - 8) {
                    if (first < 0)
                        first = x;
                    last = x;
                } else if (first >= 0) {
                    break;
                }
            }
            layout.knobHalf = std::max(1, (first + last) / 2 - bestStart);
            return true;
        })) << "no seek bar on the transport row";
        std::printf("[ layout   ] window %d,%d %dx%d, bar %d..%d, knob half %d\n", layout.frame.x(), layout.frame.y(),
            layout.frame.width(), layout.frame.height(), layout.barLeft, layout.barRight, layout.knobHalf);
    }
    auto clockPicture = [&] { return screen().copy(layout.clock()); };

    // Clicks at a point as a user does (the pointer comes from beside it); answers the sample of
    // the recording at the click.
    auto click = [&](const QPoint& at) {
        probe.xdotool({ QStringLiteral("mousemove"), QString::number(at.x() + 7), QString::number(at.y() + 3) });
        const qsizetype mark = monitor.now();
        EXPECT_TRUE(probe.click(at, 1));
        return mark;
    };
    // After a click on Play: the sound starts, from the tone of second `expected` (± `slack`), and
    // the clock on screen moves.
    auto expectSoundFrom = [&](qsizetype mark, int expected, int slack, const char* step) {
        std::optional<qsizetype> start;
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return (start = monitor.onset(mark)).has_value(); }))
            << step << ": silent\n"
            << qPrintable(app.log());
        if (!start)
            return;
        // The tone is read where the sound holds: the first sound after the click may be the end
        // of the short burst a seek while paused plays (from the same place), when the busy
        // machine sent it late, and a reading across its end hears nothing.
        std::optional<qsizetype> steady;
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] { return (steady = monitor.held(*start, SinkMonitorRecording::window * 9)).has_value(); }))
            << step << ": the sound does not hold";
        if (!steady)
            return;
        const int heard = monitor.toneAt(toneSeconds, *steady + SinkMonitorRecording::window * 3);
        EXPECT_LE(std::abs(heard - expected), slack) << step << ": heard second " << heard;
        std::printf("[ sound    ] %s: sound %.0f ms after the click, second %d\n", step,
            (*start - mark) * 1000.0 / recordRate, heard);
        const QImage before = clockPicture();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return clockPicture() != before; }))
            << step << ": the clock stands still";
    };
    // A click on Play/Pause while playing: the sound stops; answers the second heard last. The
    // sound was on in the second before the click (a play that had ended would make this click a
    // new play; a starved player may leave short gaps).
    auto pauseHere = [&](const char* step) {
        const qsizetype mark = click(layout.playButton());
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return monitor.has(mark, SinkMonitorRecording::window); }));
        bool sounding = false;
        for (qsizetype i = std::max<qsizetype>(0, mark - recordRate); i <= mark && !sounding;
             i += SinkMonitorRecording::window / 2)
            sounding = monitor.loud(i);
        EXPECT_TRUE(sounding) << step << ": nothing sounded in the second before the click on Pause";
        std::optional<int> heard;
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return (heard = monitor.lastToneBeforeSilence(toneSeconds, mark)).has_value();
        })) << step
            << ": the sound goes on after pause";
        return heard.value_or(-1);
    };
    // The tone sounding a moment after `mark`, while playing.
    auto toneAfter = [&](qsizetype mark, int expected, const char* step) {
        int heard = -1;
        const bool reached = QuorlinTest::waitUntil(
            [&] {
                const std::optional<qsizetype> at = monitor.toneNear(toneSeconds, mark, expected, heard);
                if (at)
                    std::printf("[ sound    ] %s: second %d %.0f ms after the click\n", step, heard,
                        (*at - mark) * 1000.0 / recordRate);
                return at.has_value();
            });
        EXPECT_TRUE(reached) << step << ": last heard second " << heard;
    };
    // A seek while paused plays a short burst from where it lands (a drag, one for each step): the
    // next step listens once the monitor has been silent for 300 ms, half a second after `from`
    // at the soonest.
    auto settle = [&](qsizetype from) {
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            const qsizetype end = monitor.recorded();
            if (end - from < recordRate / 2)
                return false;
            for (qsizetype i = end - recordRate * 3 / 10; i + SinkMonitorRecording::window <= end;
                 i += SinkMonitorRecording::window / 2) {
                if (monitor.loud(i))
                    return false;
            }
            return true;
        })) << "the sound of a seek goes on";
    };

    // 1. Play from the start.
    expectSoundFrom(click(layout.playButton()), 0, 0, "play");
    // 2. Pause, and resume where it stopped.
    const int paused = pauseHere("pause");
    ASSERT_GE(paused, 0);
    expectSoundFrom(click(layout.playButton()), paused, 1, "resume");
    // 3. A click on the bar while playing moves the sound there.
    toneAfter(click(layout.barAt(20.0 / toneSeconds)), 20, "bar click while playing");
    pauseHere("pause after the bar click");
    // 4. A click on the bar while paused, then Play.
    settle(click(layout.barAt(24.0 / toneSeconds)));
    expectSoundFrom(click(layout.playButton()), 24, 1, "bar click, then play");
    pauseHere("pause after the second bar click");
    // 5. The knob dragged back to 5 s, then Play.
    {
        // Where the knob stands now: the brightest point of the bar.
        int knobX = -1;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QImage picture = screen();
            int brightest = 0;
            for (int x = layout.barLeft; x <= layout.barRight && !picture.isNull(); ++x) {
                const int lightness = QColor(picture.pixel(x, layout.transportY())).lightness();
                if (lightness > brightest) {
                    brightest = lightness;
                    knobX = x;
                }
            }
            return knobX > layout.barAt(20.0 / toneSeconds).x();
        })) << "the knob is not past 20 s at "
            << knobX;
        probe.xdotool(
            { QStringLiteral("mousemove"), QString::number(knobX + 5), QString::number(layout.transportY()) });
        const qsizetype mark = monitor.now();
        ASSERT_TRUE(probe.drag(QPoint(knobX, layout.transportY()), layout.barAt(5.0 / toneSeconds), 16));
        settle(mark);
        expectSoundFrom(click(layout.playButton()), 5, 1, "knob drag, then play");
        pauseHere("pause after the drag");
    }
    // 6. The bookmark's mark (12.5 s), then Play. The mark is found on the screen near where the
    // strip should show it (the red of an important bookmark): a few points off is a miss, since a
    // click reaches a mark 4 points either side.
    {
        const QPoint near = layout.markAt(12.5 / toneSeconds);
        QPoint mark;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QImage picture = screen();
            int reddest = 100;
            mark = QPoint();
            for (int y = near.y() - 6; y <= near.y() + 6 && !picture.isNull(); ++y) {
                for (int x = near.x() - 40; x <= near.x() + 40; ++x) {
                    const QColor c(picture.pixel(x, y));
                    const int redness = c.red() - std::max(c.green(), c.blue());
                    if (redness > reddest) {
                        reddest = redness;
                        mark = QPoint(x, y);
                    }
                }
            }
            return !mark.isNull();
        })) << "no bookmark mark near "
            << near.x() << "," << near.y();
        settle(click(mark));
    }
    expectSoundFrom(click(layout.playButton()), 12, 0, "bookmark mark, then play");
    pauseHere("pause after the mark");
    // 7. The second page's bar (shown from 8.5 s to the end), then Play.
    settle(click(layout.pageBar(8.5 / toneSeconds, 1.0)));
    expectSoundFrom(click(layout.playButton()), 8, 0, "page bar, then play");
    pauseHere("last pause");
}
