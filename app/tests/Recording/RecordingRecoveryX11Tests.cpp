// A screen recording with the microphone on, in the built application, that does not end well:
// the process is killed (several seconds in, and in its first seconds) or quits while a long
// recording's voice is being mixed in. The next start finishes what was left: the voice is in the
// video (or, without a picture to keep, in a file of its own the teacher sees), the teacher is
// told in one sentence, no hidden file of the recording is left, and Key Display, which the
// recording switched on for its length, is off again as the teacher had it.
#include "App/DesktopProbe.h"
#include "X11Keycodes.h"

#include "../../../Packages/QuorlinRecordingKit/tests/Recorder/MediaProbe.h"

#include <QuorlinRecordingKit/Recorder/RecordingJournal.h>

#include <SoundServerTone.h>
#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QtEndian>

#include <optional>

namespace {

using namespace X11Test::Keycodes;
constexpr int tabKey = 23;

const QByteArray recordingSettings
    = R"({"recordingAudioDeviceUID":"mic","recordingAudioDeviceInitialized":true,"recordingCountdownSeconds":0,)"
      R"("recordingRegionEnabled":false,"recordingCaptureSystemAudio":true,"recordingMaxFPS":30,)"
      R"("recordLectureToolsInRecording":true,"recordingAutoEnableEffects":true,"keyDisplayEnabled":false})";

QStringList hiddenIn(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral(".*") }, QDir::Files | QDir::Hidden | QDir::System);
}

QStringList visibleIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files);
}

// Key Display as the settings file holds it (none when the file does not say).
std::optional<bool> storedKeyDisplay(const AppHome& home)
{
    QFile file(home.config() + QStringLiteral("/tarnel/quorlin.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonValue value
        = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("keyDisplayEnabled"));
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

// Whole fragments (a fragment header followed by its media) in a fragmented MP4 or M4A.
int wholeFragments(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = file.size();
    qint64 at = 0;
    int whole = 0;
    bool open = false;
    while (at + 8 <= size) {
        file.seek(at);
        const QByteArray header = file.read(8);
        const qint64 box = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(header.constData()));
        if (box < 8 || at + box > size)
            break;
        if (header.mid(4, 4) == "moof")
            open = true;
        else if (header.mid(4, 4) == "mdat" && open) {
            ++whole;
            open = false;
        }
        at += box;
    }
    return whole;
}

std::unique_ptr<RunningApp> launch(const AppHome& home)
{
    auto app = std::make_unique<RunningApp>(home.environment());
    if (!app->started())
        return nullptr;
    if (!QuorlinTest::waitUntil([&] { return app->log().contains(QLatin1String("Quorlin: mode applied")); })
        || !waitUntilLaunchSettled(app->log()))
        return nullptr;
    return app;
}

// Waits for the alert that tells what became of the recording and closes it with OK.
bool closeTheAlert()
{
    if (!QuorlinTest::waitUntil([] { return X11Test::focusedWindowTitleContains(QStringLiteral("Quorlin")); }))
        return false;
    QTest::qWait(300);
    return X11Test::typeKeyCombination({}, returnKey);
}

// Opens the status icon's menu and chooses its last item, Quit.
bool quitFromTheTray(const DesktopProbe& probe, qint64 pid)
{
    std::optional<QRect> icon;
    if (!QuorlinTest::waitUntil([&] { return (icon = probe.trayIcon(pid)).has_value(); }))
        return false;
    const std::optional<QStringList> settled = settledWindows([&] { return probe.appWindows(pid); });
    if (!settled || !probe.click(icon->center(), 3))
        return false;
    std::optional<QRect> menu;
    if (!QuorlinTest::waitUntil([&] { return (menu = probe.addedWindow(pid, *settled)).has_value(); }))
        return false;
    QTest::qWait(500);
    menu = probe.addedWindow(pid, *settled);
    return menu && probe.click(QPoint(menu->center().x(), menu->bottom() - 10), 1);
}

// A recording of twenty minutes (its mix-down takes half a minute or more) that a process left
// unfinished: the video (with its system sound) and the voice's side file, fragmented as the
// recorder writes them, and its note. A minute of each is encoded and repeated.
bool leaveALongRecording(const AppHome& home, QString* video)
{
    const QString stem = QStringLiteral("Quorlin Recording 2025-03-01 14.05.09");
    *video = QDir(home.captures()).filePath(stem + QStringLiteral(".mp4"));
    const QString side
        = QDir(home.captures()).filePath(QStringLiteral(".%1-mic-0F8E3C8A-4B55-4C1F-9A52-0D2E9A1B7C3D.m4a").arg(stem));
    const QString minuteOfVideo = home.path(QStringLiteral("minute.mp4"));
    const QString minuteOfVoice = home.path(QStringLiteral("minute.m4a"));
    const auto repeated = [](const QString& minute, const QString& path) {
        return MediaProbe::ffmpeg({ QStringLiteral("-stream_loop"), QStringLiteral("19"), QStringLiteral("-i"), minute,
            QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-movflags"),
            QStringLiteral("frag_keyframe+empty_moov+default_base_moof"), QStringLiteral("-frag_duration"),
            QStringLiteral("1000000"), QStringLiteral("-f"), QStringLiteral("mp4"), path });
    };
    const bool made
        = MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("testsrc=size=160x120:rate=2:duration=60"), QStringLiteral("-f"), QStringLiteral("lavfi"),
              QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=48000:duration=60"),
              QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
              QStringLiteral("-g"), QStringLiteral("2"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
              QStringLiteral("-c:a"), QStringLiteral("aac"), minuteOfVideo })
        && MediaProbe::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=60"), QStringLiteral("-ac"),
            QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("aac"), minuteOfVoice })
        && repeated(minuteOfVideo, *video) && repeated(minuteOfVoice, side);
    return made
        && RecordingJournal(home.path(QStringLiteral("data/tarnel/Quorlin/unfinished-recordings")))
               .begin({ *video, side })
        != nullptr;
}

} // namespace

TEST(RecordingRecoveryX11, AKilledRecordingIsFinishedAtTheNextStartWithItsVoice)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const AppHome home;
    ASSERT_TRUE(home.isValid() && home.writeSettings(recordingSettings));
    const QString captures = home.captures();
    const SoundServerTone voice(QStringLiteral("micfeed"), 1000);
    ASSERT_TRUE(voice.playing());

    struct Case {
        const char* name;
        // The end comes once this holds (the side file's path given).
        std::function<bool(const QString&)> killWhen;
        // The session ends (TERM) instead of a kill: the file is finished, its voice left to the
        // next start.
        bool terminated = false;
    };
    QElapsedTimer recording;
    const Case cases[] = {
        { "several seconds in", [&](const QString&) { return recording.elapsed() >= 6000; } },
        // As soon as the voice has its first second on the disk: the video, whose encoder holds a
        // still screen's pictures back for seconds, has then rarely any.
        { "in its first seconds", [](const QString& side) { return wholeFragments(side) >= 1; } },
        { "ended by the session (TERM)", [&](const QString&) { return recording.elapsed() >= 4000; }, true },
    };
    std::unique_ptr<RunningApp> app = launch(home);
    ASSERT_TRUE(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString& log = app->log();
        ASSERT_TRUE(visibleIn(captures).isEmpty() && hiddenIn(captures).isEmpty());
        pauseAsAPersonDoes();
        ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, rKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return log.contains(QLatin1String("Quorlin Recording: state recording=1"));
        })) << qPrintable(log);
        recording.start();
        // The recording switched Key Display on for its length.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return storedKeyDisplay(home) == true; }));
        QString side;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const QStringList hidden = hiddenIn(captures).filter(QStringLiteral("-mic-"));
            side = hidden.isEmpty() ? QString() : QDir(captures).filePath(hidden.first());
            return !side.isEmpty() && c.killWhen(side);
        })) << qPrintable(log);
        if (c.terminated) {
            ASSERT_TRUE(app->quit()) << qPrintable(log);
            EXPECT_EQ(app->process().exitCode(), 0) << qPrintable(log);
            EXPECT_TRUE(log.contains(QLatin1String("Quorlin Recording: mix left for the next start")))
                << qPrintable(log);
        } else {
            app->process().kill();
            ASSERT_TRUE(app->process().waitForFinished(QuorlinTest::loadedMachineCeilingMs));
        }
        app.reset();

        const QStringList videos = visibleIn(captures);
        ASSERT_EQ(videos.size(), 1) << qPrintable(videos.join(QLatin1Char('|')));
        const QString video = QDir(captures).filePath(videos.first());
        // What the kill left: does the video hold a whole second?
        const bool pictureKept = wholeFragments(video) >= 1 || c.terminated;
        qInfo("RecordingRecoveryX11: ended %s, the video %s", c.name,
            pictureKept ? "held a whole second" : "held no picture yet");
        // Key Display is back at once after a quit; after a kill, at the next start.
        EXPECT_EQ(storedKeyDisplay(home), !c.terminated);

        app = launch(home);
        ASSERT_TRUE(app);
        const QString& next = app->log();
        const QString toldLine = QStringLiteral("Quorlin Recording: recovered — ");
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return next.contains(toldLine); }, 60000)) << qPrintable(next);
        const QString voiceFile
            = QDir(captures).filePath(QFileInfo(video).completeBaseName() + QStringLiteral(" (voice).m4a"));
        EXPECT_EQ(lastLogValue(next, toldLine),
            pictureKept
                ? QStringLiteral(
                    "The recording that did not finish when Quorlin last ended is saved with its voice in “%1”.")
                      .arg(video)
                : QStringLiteral("The recording that did not finish when Quorlin last ended held no picture, so only "
                                 "its voice is saved, in “%1”.")
                      .arg(voiceFile))
            << (pictureKept ? "the video kept a picture" : "the video had no picture");
        ASSERT_TRUE(closeTheAlert()) << qPrintable(next);

        // Key Display is off again, as the teacher had it.
        EXPECT_EQ(storedKeyDisplay(home), false);
        // No hidden file of the recording is left; a video without a picture is not kept.
        EXPECT_TRUE(hiddenIn(captures).isEmpty()) << qPrintable(hiddenIn(captures).join(QLatin1Char('|')));
        const QString kept = pictureKept ? video : voiceFile;
        EXPECT_EQ(visibleIn(captures), QStringList { QFileInfo(kept).fileName() });
        EXPECT_GT(MediaProbe::bandLevel(kept, 1000), 0.02) << "the voice is lost";
        EXPECT_TRUE(MediaProbe::decodesCleanly(kept)) << qPrintable(MediaProbe::decodeErrors(kept));
        if (pictureKept) {
            const auto probed = MediaProbe::probe(kept);
            ASSERT_TRUE(probed);
            EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1);
        }
        // The next case starts from an empty folder.
        for (const QString& name : visibleIn(captures))
            QFile::remove(QDir(captures).filePath(name));
    }
    EXPECT_TRUE(app->quit()) << qPrintable(app->log());
}

TEST(RecordingRecoveryX11, AQuitDuringALongMixDownLeavesItForTheNextStartWhichFinishesIt)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const AppHome home;
    ASSERT_TRUE(home.isValid() && home.writeSettings(recordingSettings));
    const QString captures = home.captures();
    QString video;
    ASSERT_TRUE(leaveALongRecording(home, &video));
    const qint64 unmixed = QFileInfo(video).size();
    const DesktopProbe probe(home.environment());
    const auto mixing = [&] { return !hiddenIn(captures).filter(QStringLiteral("-mixed-")).isEmpty(); };

    // 1. The session ends (TERM) while the start mixes the voice in: the process ends at once and
    // cleanly, and leaves the recording as it was.
    {
        auto app = std::make_unique<RunningApp>(home.environment());
        ASSERT_TRUE(app->started());
        ASSERT_TRUE(QuorlinTest::waitUntil(mixing, 60000)) << qPrintable(app->log());
        QElapsedTimer quitting;
        quitting.start();
        ASSERT_TRUE(app->quit()) << qPrintable(app->log());
        EXPECT_EQ(app->process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app->process().exitCode(), 0);
        EXPECT_TRUE(app->log().contains(QLatin1String("Quorlin Recording: recovery left for the next start")))
            << qPrintable(app->log());
        EXPECT_FALSE(app->log().contains(QLatin1String("the exit is held up"))) << qPrintable(app->log());
    }
    EXPECT_FALSE(mixing()) << "a partial mix was left";
    EXPECT_EQ(QFileInfo(video).size(), unmixed);
    EXPECT_EQ(hiddenIn(captures).filter(QStringLiteral("-mic-")).size(), 1);

    // 2. The teacher quits from the status menu while it mixes again: the quit waits, showing how
    // far it is. Escape does not quit; the second time the teacher leaves it for the next start.
    {
        auto app = std::make_unique<RunningApp>(home.environment());
        ASSERT_TRUE(app->started());
        const QString& log = app->log();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin: mode applied")); }));
        ASSERT_TRUE(waitUntilLaunchSettled(log)) << qPrintable(log);
        ASSERT_TRUE(QuorlinTest::waitUntil(mixing, 60000)) << qPrintable(log);
        const QString waits = QStringLiteral("Quorlin Recording: the quit waits for the finishing");
        for (const bool leave : { false, true }) {
            const qsizetype waited = log.count(waits);
            ASSERT_TRUE(quitFromTheTray(probe, app->processId())) << qPrintable(log);
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.count(waits) == waited + 1; })) << qPrintable(log);
            ASSERT_TRUE(
                QuorlinTest::waitUntil([] { return X11Test::focusedWindowTitleContains(QStringLiteral("Quorlin")); }));
            QTest::qWait(500);
            if (leave) {
                // From "Don't Quit" (the default) to "Quit Now, Finish at Next Start".
                ASSERT_TRUE(X11Test::typeKeyCombination({}, tabKey));
                QTest::qWait(300);
                ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));
            } else {
                ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
                ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                    return log.contains(QLatin1String("the quit was called off while finishing"));
                })) << qPrintable(log);
                QTest::qWait(1000);
                EXPECT_EQ(app->process().state(), QProcess::Running);
                ASSERT_TRUE(mixing()) << "the mix stopped with the quit called off";
            }
        }
        ASSERT_TRUE(app->process().waitForFinished(applicationExitCeilingMs)) << qPrintable(log);
        EXPECT_EQ(app->process().exitCode(), 0);
        EXPECT_TRUE(log.contains(QLatin1String("the teacher leaves the finishing for the next start")))
            << qPrintable(log);
    }
    EXPECT_FALSE(mixing()) << "a partial mix was left";
    EXPECT_EQ(QFileInfo(video).size(), unmixed);

    // 3. The next start finishes it.
    auto app = std::make_unique<RunningApp>(home.environment());
    ASSERT_TRUE(app->started());
    const QString toldLine = QStringLiteral("Quorlin Recording: recovered — ");
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return app->log().contains(toldLine); }, 300000))
        << qPrintable(app->log());
    EXPECT_EQ(lastLogValue(app->log(), toldLine),
        QStringLiteral("The recording that did not finish when Quorlin last ended is saved with its voice in “%1”.")
            .arg(video));
    ASSERT_TRUE(closeTheAlert());
    EXPECT_TRUE(hiddenIn(captures).isEmpty()) << qPrintable(hiddenIn(captures).join(QLatin1Char('|')));
    EXPECT_GT(MediaProbe::bandLevel(video, 1000), 0.02);
    EXPECT_TRUE(app->quit()) << qPrintable(app->log());
}
