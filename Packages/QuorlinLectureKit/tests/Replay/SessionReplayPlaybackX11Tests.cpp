// The replay window's sound through the real sound server, in one window: plays, a pause and a
// resume, and seeks by a click on the time bar, a drag of its knob, a click on a bookmark mark and
// on a page bar, each followed by sound from the right place and a clock that moves. The session's
// audio holds a different tone in every second, so the tone heard on the system sink's monitor
// says where the player is.
#include <QuorlinLectureKit/Replay/ReplayTimelineControls.h>
#include <QuorlinLectureKit/Replay/ReplayPageActivityRow.h>
#include <QuorlinLectureKit/Replay/SessionReplayModel.h>
#include <QuorlinLectureKit/Replay/SessionReplayStorageProviding.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QuorlinPlatform/Media/DecodedAudioPlaybackEngine.h>

#include "DeckFixtures.h"
#include "Replay/ReplayFolderStorage.h"
#include "SinkMonitorRecording.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A minute, so that no play reaches the end while a step waits for its sound and its clock on a
// busy machine: a play that ended there would take the next click on Play/Pause as a new play
// from the start.
constexpr int toneSeconds = 60;

// Where on the seek slider the knob's centre stands for `seconds`.
QPoint sliderPoint(QSlider* slider, double seconds)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.subControls = QStyle::SC_All;
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const int value = int(std::lround(seconds * 1000));
    const int x = groove.x() + handle.width() / 2
        + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, groove.width() - handle.width());
    return QPoint(x, slider->height() / 2);
}

void send(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons, {});
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(SessionReplayPlaybackX11, PlaysPausesAndSeeksWithSoundFromTheRightPlace)
{
    QUORLIN_REQUIRE_X11();
    if (qEnvironmentVariableIsEmpty("QUORLIN_TEST_SERVICES"))
        GTEST_SKIP() << "needs the sound server of scripts/with-services.sh";
    QTemporaryDir dir;
    FolderStorage storage;
    storage.folder = dir.path();

    // A minute of audio, one tone a second; two pages, the second shown from 8.5 s, and a
    // bookmark at 12.5 s (half-way through a tone, so a seek there lands inside it).
    const QString deck = dir.filePath(QStringLiteral("deck.pdf"));
    ASSERT_TRUE(DeckFixtures::writeFile(deck,
        DeckFixtures::pdf(
            { { QSizeF(800, 450), 0, QColor(0, 200, 0), {} }, { QSizeF(800, 450), 0, QColor(0, 0, 220), {} } })));
    ASSERT_TRUE(DeckFixtures::run(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), SinkMonitorRecording::toneSource(toneSeconds), QStringLiteral("-c:a"),
            QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"),
            dir.filePath(QStringLiteral("lesson.m4a")) }));
    LectureSession session;
    session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), QTimeZone::utc());
    session.sourceURL = deck;
    session.sourceName = QStringLiteral("deck.pdf");
    session.audioFile = QStringLiteral("lesson.m4a");
    session.events = { { 0.0, SessionEvent::slideChanged(0) }, { 8.5, SessionEvent::slideChanged(1) },
        { 12.5, SessionEvent::bookmark(QStringLiteral("Key"), SessionBookmarkCategory::important) },
        { double(toneSeconds), SessionEvent::slideChanged(1) } };
    const QString json = dir.filePath(QStringLiteral("lesson.json"));
    ASSERT_TRUE(session.write(json));

    SinkMonitorRecording monitor(QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(monitor.started()) << "no audio from sysaudio.monitor";

    SessionReplayWindow window(
        storage, std::nullopt, nullptr, [] { return std::make_unique<DecodedAudioPlaybackEngine>(); });
    window.show();
    SessionReplayView& view = window.view();
    SessionReplayModel& model = view.model();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.library().isLoading(); }));
    view.openExternalURL(QUrl::fromLocalFile(json));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return !model.isLoading() && model.session() && model.audioPlayer() && model.audioPlayer()->duration() > 0
            && view.pageActivityRow()->isVisible();
    })) << "the player opens the audio once the session is shown";
    ReplayTimelineControls* timeline = view.timelineControls();
    QSlider* slider = timeline->slider();

    auto click = [&](QWidget* widget, const QPoint& at) {
        const qsizetype mark = monitor.now();
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        return mark;
    };
    auto clickPlay = [&] { return click(timeline->playButton(), timeline->playButton()->rect().center()); };
    // After a click on Play: the sound starts from the tone of second `expected` (± `slack`), and
    // the clock moves on from there.
    auto expectSoundFrom = [&](qsizetype mark, int expected, int slack, const char* step) {
        std::optional<qsizetype> start;
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return (start = monitor.onset(mark)).has_value(); }))
            << step << ": silent";
        if (!start)
            return;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return monitor.has(*start, SinkMonitorRecording::rate / 5); }));
        const int heard = monitor.toneAt(toneSeconds, *start + SinkMonitorRecording::window * 3);
        EXPECT_LE(std::abs(heard - expected), slack) << step << ": heard second " << heard;
        std::printf("[ sound    ] %s: sound %.0f ms after the click, second %d\n", step,
            (*start - mark) * 1000.0 / SinkMonitorRecording::rate, heard);
        const double clock = model.currentTime();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return model.currentTime() > clock + 0.5; }))
            << step << ": the clock stands still at " << clock;
        EXPECT_GE(model.currentTime(), expected - slack) << step;
        EXPECT_LT(model.currentTime(), expected + slack + 5) << step;
        EXPECT_EQ(timeline->currentTimeLabel()->text().isEmpty(), false);
    };
    // A click on Play/Pause while playing: the sound stops; answers the second heard last.
    auto pauseHere = [&](const char* step) {
        const qsizetype mark = clickPlay();
        EXPECT_FALSE(model.isPlaying()) << step;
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
                        (*at - mark) * 1000.0 / SinkMonitorRecording::rate);
                return at.has_value();
            });
        EXPECT_TRUE(reached) << step << ": last heard second " << heard;
    };
    // Lets a seek's short burst of sound pass before the next step listens.
    auto settle = [&] {
        const qsizetype from = monitor.now();
        QuorlinTest::waitUntil([&] { return monitor.silence(from).has_value(); });
    };

    // 1. Play from the start, twice over the session's first seconds.
    expectSoundFrom(clickPlay(), 0, 0, "play");
    // 2. Pause, and resume where it stopped.
    const int paused = pauseHere("pause");
    ASSERT_GE(paused, 0);
    expectSoundFrom(clickPlay(), paused, 1, "resume");
    // 3. A click on the bar while playing moves the sound there.
    toneAfter(click(slider, sliderPoint(slider, 20)), 20, "bar click while playing");
    EXPECT_NEAR(model.currentTime(), 20.5, 1.5);
    pauseHere("pause after the bar click");
    // 4. A click on the bar while paused, then Play.
    click(slider, sliderPoint(slider, 24));
    EXPECT_NEAR(model.currentTime(), 24, 1) << "a click seeks to where it lands, not a page toward it";
    settle();
    expectSoundFrom(clickPlay(), 24, 1, "bar click, then play");
    pauseHere("pause after the second bar click");
    // 5. The knob dragged back to 5 s, then Play.
    {
        const QPoint from = sliderPoint(slider, model.currentTime());
        const QPoint to = sliderPoint(slider, 5);
        send(slider, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 12; ++step)
            send(slider, QEvent::MouseMove, from + (to - from) * step / 12, Qt::LeftButton);
        send(slider, QEvent::MouseButtonRelease, to, Qt::NoButton);
        EXPECT_NEAR(model.currentTime(), 5, 1);
        settle();
        expectSoundFrom(clickPlay(), 5, 1, "knob drag, then play");
        pauseHere("pause after the drag");
    }
    // 6. The bookmark's mark (12.5 s), then Play.
    QWidget* marks = timeline->markersStrip();
    click(marks, QPoint(int(std::lround(12.5 / toneSeconds * marks->width())), marks->height() / 2));
    EXPECT_DOUBLE_EQ(model.currentTime(), 12.5);
    settle();
    expectSoundFrom(clickPlay(), 12, 0, "bookmark mark, then play");
    pauseHere("pause after the mark");
    // 7. The second page's bar (shown from 8.5 s), then Play.
    ReplayPageActivityRow* row = view.pageActivityRow();
    ASSERT_EQ(row->barCount(), 2);
    click(row, row->barRect(1).center());
    EXPECT_DOUBLE_EQ(model.currentTime(), 8.5);
    settle();
    expectSoundFrom(clickPlay(), 8, 0, "page bar, then play");
    pauseHere("last pause");

    // The arrow keys move by a second, Page Up/Down by ten.
    slider->setFocus();
    const double before = model.currentTime();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_NEAR(model.currentTime(), before + 1, 0.01);
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_NEAR(model.currentTime(), before + 11, 0.01);
}

// A microphone that started 1.25 s after the session, through the real sound server: a tone that
// begins 2 s into the audio is heard when the replay's clock reaches 3.25 s, the session's time of
// the ink that goes with it, where the film places it too.
TEST(SessionReplayPlaybackX11, TheVoiceOfALateMicrophoneIsHeardWithTheInkOfItsMoment)
{
    QUORLIN_REQUIRE_X11();
    if (qEnvironmentVariableIsEmpty("QUORLIN_TEST_SERVICES"))
        GTEST_SKIP() << "needs the sound server of scripts/with-services.sh";
    constexpr double offset = 1.25;
    constexpr double toneInAudio = 2.0;
    const double inkTime = toneInAudio + offset;
    QTemporaryDir dir;
    ASSERT_TRUE(DeckFixtures::run(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("sine=frequency=1000:sample_rate=44100:duration=2,adelay=2000|2000,apad=whole_dur=8"),
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"),
            dir.filePath(QStringLiteral("late.m4a")) }));
    SerializedDrawnItem tick;
    tick.shape.kind = SerializedShape::Kind::line;
    tick.shape.from = { 0.2, 0.2 };
    tick.shape.to = { 0.8, 0.8 };
    tick.color = SerializedColor(1, 0, 0, 1);
    tick.lineWidth = 0.01;
    LectureSession session;
    session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), QTimeZone::utc());
    session.audioFile = QStringLiteral("late.m4a");
    session.audioStartOffset = offset;
    session.events = { { 0.0, SessionEvent::slideChanged(0) }, { inkTime, SessionEvent::drawingAdded(0, tick) },
        { 12.0, SessionEvent::slideChanged(0) } };
    const QString json = dir.filePath(QStringLiteral("late.json"));
    ASSERT_TRUE(session.write(json));

    SinkMonitorRecording monitor(QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(monitor.started()) << "no audio from sysaudio.monitor";
    SessionReplayModel model(nullptr, [] { return std::make_unique<DecodedAudioPlaybackEngine>(); });
    model.load(QUrl::fromLocalFile(json));
    ASSERT_TRUE(model.audioPlayer());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return model.audioPlayer()->duration() > 0; }));
    // The clock read against the recording's own clock, at every beat.
    std::vector<std::pair<qsizetype, double>> readings;
    QObject::connect(&model, &SessionReplayModel::currentTimeChanged,
        [&](double time) { readings.emplace_back(monitor.now(), time); });
    const qsizetype mark = monitor.now();
    model.play();
    std::optional<qsizetype> onset;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        onset = monitor.onset(mark);
        return onset && model.currentTime() > inkTime + 1;
    })) << "no tone heard; the clock stands at "
        << model.currentTime();
    model.pause();
    std::optional<double> before, after;
    for (const auto& [heardAt, time] : readings) {
        if (heardAt <= *onset)
            before = time;
        else if (!after)
            after = time;
    }
    ASSERT_TRUE(before && after);
    std::printf("[ sound    ] the tone was heard between the clock's %.3f s and %.3f s (the ink is at %.2f s)\n",
        *before, *after, inkTime);
    EXPECT_LE(*before, inkTime + 0.35) << "the tone came late against the ink";
    EXPECT_GE(*after, inkTime - 0.35) << "the tone came early against the ink";
    EXPECT_EQ(model.composeShownPage(*after + 0.05).currentPageDrawings().size(), 1) << "the ink is there with it";
}
