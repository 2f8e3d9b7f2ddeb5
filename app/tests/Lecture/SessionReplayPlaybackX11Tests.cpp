// The replay window's sound as a teacher hears it, in one launch: plays, a pause and a resume, and
// seeks by a click on the time bar, a drag of its knob, a click on a bookmark mark and on a page
// bar, each followed by sound from the right place. The session's audio holds a different tone in
// every second, so the tone heard on the system sink's monitor says where the player is.
#include "../App/DesktopProbe.h"
#include "DeckFixtures.h"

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
constexpr int recordRate = 16000;

// The tone of second `k` of the fixture's audio.
double toneFrequency(int k)
{
    return 400.0 + 150.0 * k;
}

bool run(const QProcessEnvironment& environment, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// What the system sink plays, recorded from its monitor as 16 kHz mono for as long as it lives.
class MonitorRecording {
public:
    explicit MonitorRecording(const QProcessEnvironment& environment)
    {
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral("parec"),
            { QStringLiteral("-d"), QStringLiteral("sysaudio.monitor"), QStringLiteral("--raw"),
                QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(recordRate),
                QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20") });
        process_.waitForStarted();
    }
    ~MonitorRecording()
    {
        process_.kill();
        process_.waitForFinished();
    }

    // Samples recorded so far (the monitor delivers silence too, so this is a clock of its own).
    qsizetype now()
    {
        bytes_ += process_.readAllStandardOutput();
        return bytes_.size() / 2;
    }
    double sample(qsizetype i) const
    {
        qint16 value = 0;
        std::memcpy(&value, bytes_.constData() + 2 * i, 2);
        return value / 32768.0;
    }
    double rms(qsizetype from, qsizetype count) const
    {
        double sum = 0;
        for (qsizetype i = from; i < from + count; ++i)
            sum += sample(i) * sample(i);
        return std::sqrt(sum / std::max<qsizetype>(1, count));
    }
    static constexpr qsizetype window = recordRate / 100;
    bool loud(qsizetype from) const { return rms(from, window) > 0.05; }

    // The first 10 ms window from `from` on that holds sound.
    std::optional<qsizetype> onset(qsizetype from)
    {
        const qsizetype end = now();
        for (qsizetype i = from; i + window <= end; i += window / 2) {
            if (loud(i))
                return i;
        }
        return std::nullopt;
    }
    // The first 100 ms window from `from` on that is silent.
    std::optional<qsizetype> silence(qsizetype from)
    {
        const qsizetype end = now();
        for (qsizetype i = from; i + 10 * window <= end; i += window) {
            if (rms(i, 10 * window) < 0.005)
                return i;
        }
        return std::nullopt;
    }
    // Which second of the fixture's audio sounds in the 60 ms from `from` (Goertzel power at each
    // tone's frequency).
    int toneAt(qsizetype from) const
    {
        const qsizetype count = 6 * window;
        int best = -1;
        double bestPower = 0;
        for (int k = 0; k < toneSeconds; ++k) {
            const double w = 2 * M_PI * toneFrequency(k) / recordRate;
            double s1 = 0, s2 = 0;
            for (qsizetype i = from; i < from + count; ++i) {
                const double s0 = sample(i) + 2 * std::cos(w) * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
            if (power > bestPower) {
                bestPower = power;
                best = k;
            }
        }
        return best;
    }
    bool has(qsizetype from, qsizetype count) { return now() >= from + count; }

    bool started() { return QuorlinTest::waitUntil([&] { return now() > recordRate / 10; }, 30000); }

private:
    QProcess process_;
    QByteArray bytes_;
};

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
            QStringLiteral("aevalsrc=0.5*sin(2*PI*(400+150*floor(t))*t):s=48000:d=%1").arg(toneSeconds),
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

    MonitorRecording monitor(home.environment());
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
        const int heard = monitor.toneAt(*start + MonitorRecording::window * 3);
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
        return monitor.toneAt(std::max(mark, *quiet - MonitorRecording::window * 8));
    };
    // The tone sounding a moment after `mark`, while playing.
    auto toneAfter = [&](qsizetype mark, int expected, const char* step) {
        bool reached = false;
        int heard = -1;
        QuorlinTest::waitUntil(
            [&] {
                const qsizetype end = monitor.now();
                for (qsizetype i = mark; i + 6 * MonitorRecording::window <= end; i += MonitorRecording::window) {
                    if (monitor.loud(i) && std::abs((heard = monitor.toneAt(i)) - expected) <= 1) {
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
