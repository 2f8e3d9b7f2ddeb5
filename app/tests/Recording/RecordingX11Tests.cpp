// Screen recording of the built application, as a user runs it: Alt+Shift+R, a drag over the
// screen, tones on the system output and on the microphone, a click, Alt+Shift+R again; then the
// MP4 in the capture folder holds H.264 High without B-frames, one AAC track with both tones, and
// the click sidecar beside it. A second recording in the same launch pauses and resumes with
// Alt+Shift+Space, and a third one is finished by quitting.
#include "App/DesktopProbe.h"

#include "../../../Packages/QuorlinRecordingKit/tests/Recorder/MediaProbe.h"
#include "X11Keycodes.h"

#include <QuorlinRecordingKit/Recorder/ClickSidecar.h>

#include <SoundServerTone.h>
#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;

bool dragBetween(const QPoint& from, const QPoint& to)
{
    if (!X11Test::movePointerTo(from.x(), from.y()) || !X11Test::pressButton(1))
        return false;
    for (int step = 1; step <= 10; ++step) {
        const QPoint p = from + (to - from) * step / 10;
        X11Test::movePointerTo(p.x(), p.y());
        QTest::qWait(15);
    }
    return X11Test::releaseButton(1);
}

// Waits until the region selector is on screen, then gives it the moment a person would before
// dragging (its grab of the pointer follows the window's mapping).
bool selectorShown(DesktopProbe& probe)
{
    const bool shown = QuorlinTest::waitUntil([&] {
        return !probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Area Selector$") }).isEmpty();
    });
    QTest::qWait(400);
    return shown;
}

QStringList recordings(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("Quorlin Recording *.mp4") }, QDir::Files, QDir::Name);
}

// Waits for the trim editor of `file`, closes it with Escape and, without any pause, types
// Alt+Shift+R: the region selection of the next recording must come up (the hot key is not lost
// while the editor's player goes away). `closedBefore` editors were closed earlier in the launch.
void closeEditorThenStartRecording(const QString& log, const QString& file, int closedBefore)
{
    const QString closed = QStringLiteral("Quorlin: video trim editor closed");
    const QString selecting = QStringLiteral("Quorlin Recording: selecting region");
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.contains(QLatin1String("Quorlin: video trim editor opened file=") + file);
    })) << qPrintable(log);
    // Escape goes to the window with the keyboard focus: wait until that is the editor.
    const QString editorTitle = QFileInfo(file).fileName();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::focusedWindowTitleContains(editorTitle); }))
        << qPrintable(log);
    ASSERT_TRUE(X11Test::typeKeyCombination({}, 9)); // Escape
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.count(closed) == closedBefore; })) << qPrintable(log);
    const qsizetype selections = log.count(selecting);
    ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.count(selecting) == selections + 1; })) << qPrintable(log);
}

} // namespace

TEST(RecordingX11, HotkeyDragRecordsBothSoundsAndClicksPausesAndFinishesOnQuit)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";

    const AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString captures = home.captures();
    ASSERT_TRUE(
        home.writeSettings(R"({"recordingAudioDeviceUID":"mic","recordingAudioDeviceInitialized":true,)"
                           R"("recordingCountdownSeconds":1,"recordingRegionEnabled":true,"recordingMaxFPS":30})"));

    QProcessEnvironment environment = home.environment();
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: status item installed")); }))
        << qPrintable(log);

    // The global keys are grabbed once the launch has run its course.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: mode applied")); }));
    QTest::qWait(3000);
    const SoundServerTone system(QStringLiteral("sysaudio"), 440);
    const SoundServerTone microphone(QStringLiteral("micfeed"), 1000);
    ASSERT_TRUE(system.playing() && microphone.playing());

    // 1. Alt+Shift+R, a drag, the countdown, a click inside, Alt+Shift+R.
    DesktopProbe probe(environment);
    ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, rKey));
    ASSERT_TRUE(selectorShown(probe)) << qPrintable(log);
    ASSERT_TRUE(dragBetween(QPoint(300, 200), QPoint(1100, 800)));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.contains(QLatin1String("Quorlin Recording: state recording=1"));
    })) << qPrintable(log);
    QTest::qWait(1500);
    X11Test::movePointerTo(700, 500);
    X11Test::clickButton(1);
    QTest::qWait(1500);
    ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, rKey));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.count(QLatin1String("Quorlin Recording: finished file=")) == 1;
    })) << qPrintable(log);

    QStringList files = recordings(captures);
    ASSERT_EQ(files.size(), 1);
    const QString first = QDir(captures).filePath(files.first());
    const auto probed = MediaProbe::probe(first);
    ASSERT_TRUE(probed);
    const auto video = MediaProbe::streams(*probed, QStringLiteral("video"));
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video[0].value(QStringLiteral("profile")).toString(), QStringLiteral("High"));
    EXPECT_EQ(video[0].value(QStringLiteral("has_b_frames")).toInt(), 0);
    EXPECT_EQ(video[0].value(QStringLiteral("width")).toInt(), 800);
    EXPECT_EQ(video[0].value(QStringLiteral("height")).toInt(), 592);
    EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1);
    EXPECT_GT(MediaProbe::bandLevel(first, 440), 0.02) << qPrintable(log);
    EXPECT_GT(MediaProbe::bandLevel(first, 1000), 0.02) << qPrintable(log);
    const auto sidecar = ClicksSidecar::load(ClicksSidecar::sidecarPath(first));
    ASSERT_TRUE(sidecar);
    ASSERT_EQ(sidecar->clicks.size(), 1);
    EXPECT_NEAR(sidecar->clicks[0].x, 400, 2);
    EXPECT_NEAR(sidecar->clicks[0].y, 300.0 * 592 / 600, 2);
    EXPECT_TRUE(sidecar->clicks[0].isLeft);

    // The finished recording opened in the video trim editor; Escape closes it and the next
    // recording starts with the hot key pressed at once, as a user does.
    ASSERT_NO_FATAL_FAILURE(closeEditorThenStartRecording(log, first, 1));

    // 2. Another recording in the same launch, paused and resumed from the keyboard.
    ASSERT_TRUE(selectorShown(probe)) << qPrintable(log);
    ASSERT_TRUE(dragBetween(QPoint(100, 100), QPoint(500, 400)));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.count(QLatin1String("Quorlin Recording: state recording=1")) == 2;
    })) << qPrintable(log);
    // The time the recording ran less its pause, as seen here: the file holds no more than that
    // (a slow machine's longer waits count on both sides).
    QElapsedTimer running;
    running.start();
    QTest::qWait(1000);
    ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, spaceKey));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin Recording: paused=1")); }));
    QElapsedTimer paused;
    paused.start();
    QTest::qWait(2000);
    ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, spaceKey));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin Recording: paused=0")); }));
    const qint64 pausedMs = paused.elapsed();
    QTest::qWait(1000);
    ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, rKey));
    const double longest = (running.elapsed() - pausedMs) / 1000.0 + 1.5;
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] { return log.count(QLatin1String("Quorlin Recording: finished file=")) == 2; }));
    files = recordings(captures);
    ASSERT_EQ(files.size(), 2);
    const auto second = MediaProbe::probe(QDir(captures).filePath(files.last()));
    ASSERT_TRUE(second);
    const double duration
        = second->value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    // About 2 s recorded around a 2-s pause: the pause is not in the file.
    EXPECT_GT(duration, 1.2);
    EXPECT_LT(duration, longest);

    // 3. A recording running when the application quits is finished first; again the editor of
    // the last one is closed and the hot key pressed right after.
    ASSERT_NO_FATAL_FAILURE(closeEditorThenStartRecording(log, QDir(captures).filePath(files.last()), 2));
    ASSERT_TRUE(selectorShown(probe)) << qPrintable(log);
    ASSERT_TRUE(dragBetween(QPoint(100, 100), QPoint(500, 400)));
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] { return log.count(QLatin1String("Quorlin Recording: state recording=1")) == 3; }));
    QTest::qWait(1500);
    // The session ends (SIGTERM): the quit path finishes the recording first.
    ASSERT_TRUE(app.quit()) << qPrintable(app.log());
    files = recordings(captures);
    ASSERT_EQ(files.size(), 3) << qPrintable(app.log());
    EXPECT_TRUE(MediaProbe::probe(QDir(captures).filePath(files.last())));
}
