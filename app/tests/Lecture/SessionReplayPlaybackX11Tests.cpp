// The replay window's sound as a teacher hears it, in one launch: plays, a pause and a resume, and
// seeks by a click on the time bar, a drag of its knob, a click on a bookmark mark and on a page
// bar, each followed by sound from the right place. The session's audio holds a different tone in
// every second, so the tone heard on the system sink's monitor says where the player is.
#include "../App/DesktopProbe.h"
#include "DeckFixtures.h"
#include "SinkMonitorRecording.h"

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <optional>

namespace {

constexpr int toneSeconds = 30;
constexpr int recordRate = SinkMonitorRecording::rate;


bool run(const QProcessEnvironment& environment, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QImage screenshot(const QProcessEnvironment& environment, const QString& file)
{
    QFile::remove(file);
    if (!run(environment, QStringLiteral("import"), { QStringLiteral("-window"), QStringLiteral("root"), file }))
        return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The window's parts, from the content's top-left corner: the transport row at the bottom (play
// button, the clock, the seek bar between the clock and the duration), the marks strip above it and
// the page bars above that. The sidebar takes the first 220 points.
struct Layout {
    QRect frame;
    static constexpr int stageLeft = 220;
    QPoint playButton() const { return frame.topLeft() + QPoint(stageLeft + 26, 647); }
    QRect clock() const { return QRect(frame.topLeft() + QPoint(stageLeft + 70, 638), QSize(48, 18)); }
    // The seek bar's groove, end to end (the knob's centre reaches from left + 8 to right − 8).
    int barLeft() const { return frame.left() + stageLeft + 138; }
    int barRight() const { return frame.left() + 980 - 96; }
    int barY() const { return frame.top() + 647; }
    QPoint barAt(double fraction) const
    {
        return QPoint(int(std::lround(barLeft() + 8 + fraction * (barRight() - barLeft() - 16))), barY());
    }
    // The marks strip: 62 points in from the stage's sides.
    QPoint markAt(double fraction) const
    {
        const int left = frame.left() + stageLeft + 62;
        const int right = frame.right() + 1 - 62;
        return QPoint(int(std::lround(left + fraction * (right - left))), frame.top() + 615);
    }
    QPoint pageBar(double fromFraction, double toFraction) const
    {
        const int left = frame.left() + stageLeft + 14;
        const int right = frame.right() + 1 - 14;
        return QPoint(int(std::lround(left + (fromFraction + toFraction) / 2 * (right - left))), frame.top() + 588);
    }
};

} // namespace

TEST(SessionReplayPlaybackX11, PlaysPausesAndSeeksWithSoundFromTheRightPlace)
{
    QUORLIN_REQUIRE_X11();
    if (qEnvironmentVariableIsEmpty("QUORLIN_TEST_SERVICES"))
        GTEST_SKIP() << "needs the sound server of scripts/with-services.sh";
    AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString sessions = home.path(QStringLiteral("sessions"));
    ASSERT_TRUE(QDir().mkpath(sessions));
    ASSERT_TRUE(home.writeSettings(QStringLiteral(R"({"sessionStoragePath": "%1"})").arg(sessions).toUtf8()));

    // Thirty seconds of audio, one tone a second; two pages, the second shown from 8.5 s, and a
    // bookmark at 12.5 s (half-way through a tone, so a seek there lands inside it).
    const QString deck = QDir(sessions).filePath(QStringLiteral("deck.pdf"));
    ASSERT_TRUE(DeckFixtures::writeFile(deck,
        DeckFixtures::pdf(
            { { QSizeF(800, 450), 0, QColor(0, 200, 0), {} }, { QSizeF(800, 450), 0, QColor(0, 0, 220), {} } })));
    ASSERT_TRUE(run(home.environment(), QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            SinkMonitorRecording::toneSource(toneSeconds),
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"),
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
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return app.log().contains(QLatin1String("Quorlin: status item installed")); }, 20000))
        << qPrintable(app.log());
    {
        RunningApp handOver(home.environment(), { json });
        ASSERT_TRUE(handOver.started());
        handOver.process().waitForFinished(60000);
    }
    DesktopProbe probe(home.environment());
    QStringList windows;
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] {
            windows = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("Session Replay") });
            return !windows.isEmpty();
        },
        20000))
        << qPrintable(app.log());
    const Layout layout { probe.windowRect(windows.first()) };
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return app.log().contains(QLatin1String("Quorlin: SessionReplayModel.load done")); }, 30000));
    QTemporaryDir shots;
    int shot = 0;
    auto clockPicture = [&] {
        const QImage screen
            = screenshot(home.environment(), shots.filePath(QStringLiteral("%1.png").arg(shot++)));
        return screen.copy(layout.clock());
    };

    // Clicks at a point as a user does (the pointer comes from beside it); answers the sample of
    // the recording at the click.
    auto click = [&](const QPoint& at) {
        probe.xdotool({ QStringLiteral("mousemove"), QString::number(at.x() + 7), QString::number(at.y() + 3) });
        QTest::qWait(150);
        const qsizetype mark = monitor.now();
        EXPECT_TRUE(probe.click(at, 1));
        return mark;
    };
    // After a click on Play: the sound starts, from the tone of second `expected` (± `slack`), and
    // the clock moves.
    auto expectSoundFrom = [&](qsizetype mark, int expected, int slack, const char* step) {
        std::optional<qsizetype> start;
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return (start = monitor.onset(mark)).has_value(); }, 30000))
            << step << ": silent";
        if (!start)
            return;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return monitor.has(*start, recordRate / 5); }, 30000));
        const int heard = monitor.toneAt(toneSeconds, *start + SinkMonitorRecording::window * 3);
        EXPECT_LE(std::abs(heard - expected), slack) << step << ": heard second " << heard;
        const double delayMs = (*start - mark) * 1000.0 / recordRate;
        std::printf("[ sound ] %s: sound %.0f ms after the click, second %d\n", step, delayMs, heard);
        const QImage before = clockPicture();
        QTest::qWait(1200);
        EXPECT_NE(before, clockPicture()) << step << ": the clock stands still";
    };
    // A click on Play/Pause while playing: the sound stops; answers the second heard last.
    auto pauseHere = [&](const char* step) {
        const qsizetype mark = click(layout.playButton());
        std::optional<qsizetype> quiet;
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return (quiet = monitor.silence(mark)).has_value(); }, 30000))
            << step << ": the sound goes on after pause";
        if (!quiet)
            return -1;
        return monitor.toneAt(toneSeconds, std::max(mark, *quiet - SinkMonitorRecording::window * 8));
    };
    // The tone sounding a moment after `mark`, while playing.
    auto toneAfter = [&](qsizetype mark, int expected, const char* step) {
        bool reached = false;
        int heard = -1;
        QuorlinTest::waitUntil(
            [&] {
                const qsizetype end = monitor.now();
                for (qsizetype i = mark; i + 6 * SinkMonitorRecording::window <= end; i += SinkMonitorRecording::window) {
                    if (monitor.loud(i) && std::abs((heard = monitor.toneAt(toneSeconds, i)) - expected) <= 1) {
                        std::printf("[ sound ] %s: second %d %.0f ms after the click\n", step, heard,
                            (i - mark) * 1000.0 / recordRate);
                        return reached = true;
                    }
                }
                return false;
            },
            30000);
        EXPECT_TRUE(reached) << step << ": last heard second " << heard;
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
    click(layout.barAt(24.0 / toneSeconds));
    QTest::qWait(500);
    expectSoundFrom(click(layout.playButton()), 24, 1, "bar click, then play");
    pauseHere("pause after the second bar click");
    // 5. The knob dragged back to 5 s, then Play.
    {
        QTest::qWait(300);
        // Where the knob stands now: the paused clock's place (the drag takes it from there).
        const QImage screen = screenshot(home.environment(), shots.filePath(QStringLiteral("knob.png")));
        int knobX = -1;
        int brightest = 0;
        for (int x = layout.barLeft(); x <= layout.barRight(); ++x) {
            const QColor c = screen.pixel(x, layout.barY());
            if (c.lightness() > brightest) {
                brightest = c.lightness();
                knobX = x;
            }
        }
        ASSERT_GE(knobX, 0);
        probe.xdotool({ QStringLiteral("mousemove"), QString::number(knobX + 5), QString::number(layout.barY()) });
        QTest::qWait(150);
        ASSERT_TRUE(probe.drag(QPoint(knobX, layout.barY()), layout.barAt(5.0 / toneSeconds), 16));
        QTest::qWait(500);
        expectSoundFrom(click(layout.playButton()), 5, 1, "knob drag, then play");
        pauseHere("pause after the drag");
    }
    // 6. The bookmark's mark (12.5 s), then Play.
    click(layout.markAt(12.5 / toneSeconds));
    QTest::qWait(500);
    expectSoundFrom(click(layout.playButton()), 12, 0, "bookmark mark, then play");
    pauseHere("pause after the mark");
    // 7. The second page's bar (shown from 8.5 s), then Play.
    click(layout.pageBar(8.5 / toneSeconds, 1.0));
    QTest::qWait(500);
    expectSoundFrom(click(layout.playButton()), 8, 0, "page bar, then play");
    pauseHere("last pause");
}
