// A voice memo recorded from the record card on the test X server with the test's sound server, as
// a user makes one: the voice tile, Record, a tone into the virtual microphone, Pause, Resume, Stop;
// then a second memo in the same run at a quieter volume setting. Each lands in the capture folder
// as "Quorlin Voice <time>.m4a", mono AAC carrying the tone, and opens in the trimmer.
#include "App/DesktopProbe.h"

#include "../../../Packages/QuorlinRecordingKit/tests/Recorder/MediaProbe.h"

#include <QuorlinApp/CapturePanel/AppSettingsCapturePanelSettings.h>
#include <QuorlinApp/CapturePanel/RecordingModeTile.h>
#include <QuorlinApp/CapturePanel/RecordingQuickContent.h>
#include <QuorlinApp/CapturePanel/VoiceRecordingStage.h>
#include <QuorlinApp/CapturePanel/VoiceStageButton.h>
#include <QuorlinApp/Recording/MicrophoneAccessCheck.h>
#include <QuorlinApp/Recording/VoiceMemoCommands.h>
#include <QuorlinApp/Settings/AppSettings.h>
#include <QuorlinPlatform/Audio/LinuxCaptureDeviceCatalog.h>

#include <SoundServerTone.h>
#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

bool clickOn(QWidget* widget)
{
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    if (!X11Test::movePointerTo(centre.x(), centre.y()))
        return false;
    QTest::qWait(120);
    return X11Test::clickButton(1);
}

} // namespace

TEST(VoiceMemoX11, RecordCardRecordsAToneIntoTheCaptureFolder)
{
    QUORLIN_REQUIRE_X11();
    if (pactlOutput({ QStringLiteral("info") }).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "no sound server or ffmpeg";

    QTemporaryDir captures;
    AppSettings app;
    app.setRecordingAudioDeviceUID(QStringLiteral("default"));
    app.setVoiceRecordingQuality(VoiceRecordingQuality::standard);
    app.setVoiceRecordingGain(1.0);
    AppSettingsCapturePanelSettings settings(app);
    MicrophoneAccessCheck microphone(app);
    VoiceMemoCommands commands(app, microphone);
    QStringList toasts;
    QStringList trims;
    commands.hooks.showToast = [&](const QString& text) { toasts << text; };
    commands.hooks.openTrim = [&](const QString& path) { trims << path; };
    commands.hooks.captureDirectory = [&] { return captures.path(); };

    LinuxCaptureDeviceCatalog catalog;
    DeviceDiscoveryCache cache(catalog);
    CapturePanelActions actions;
    actions.toggleVoiceRecording = [&] { commands.toggleVoiceRecordingFromPanel(); };
    actions.togglePauseVoiceRecording = [&] { commands.togglePauseVoiceRecordingFromPanel(); };
    RecordingQuickContent::Sources sources;
    sources.deviceCache = &cache;
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: #10141c"));
    auto* layout = new QVBoxLayout(&window);
    auto* content = new RecordingQuickContent(settings, actions, sources, &window);
    layout->addWidget(content);
    window.resize(360, 420);
    window.move(200, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, QuorlinTest::loadedMachineCeilingMs));
    QTest::qWait(400);

    // The voice tile opens the stage.
    ASSERT_TRUE(clickOn(content->tile(RecordingQuickMode::audio)));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return content->voiceStage() && content->voiceStage()->isVisible(); }));
    QTest::qWait(300);

    const struct {
        double gain;
        bool pauses;
    } rounds[] = { { 1.0, true }, { 0.5, false } };
    QStringList memos;
    // Seconds each memo may hold at most: from the click on Record until the memo is seen ended,
    // less the time it was surely paused (seen paused until the click on Resume), measured here so
    // that a slow machine's longer waits and later handling of the clicks do not count against it.
    QList<double> longest;
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.gain);
        app.setVoiceRecordingGain(round.gain);
        VoiceRecordingStage* stage = content->voiceStage();
        ASSERT_TRUE(stage);
        const SoundServerTone tone(QStringLiteral("micfeed"), 1000);
        ASSERT_TRUE(tone.playing());
        QTest::qWait(800);
        QElapsedTimer running;
        running.start();
        ASSERT_TRUE(clickOn(stage->recordButton()));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return app.isVoiceRecording(); }))
            << qPrintable(toasts.join('\n'));
        qint64 pausedMs = 0;
        // The stream may take a moment to deliver its first samples.
        QTest::qWait(2500);
        if (round.pauses) {
            ASSERT_TRUE(clickOn(stage->pauseButton()));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return app.isVoiceRecordingPaused(); }));
            QElapsedTimer paused;
            paused.start();
            EXPECT_EQ(stage->pauseButton()->face().title, QStringLiteral("Resume"));
            QTest::qWait(1500);
            pausedMs = paused.elapsed();
            ASSERT_TRUE(clickOn(stage->pauseButton()));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !app.isVoiceRecordingPaused(); }));
            QTest::qWait(1000);
        }
        ASSERT_TRUE(clickOn(stage->stopButton()));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !app.isVoiceRecording(); }))
            << qPrintable(toasts.join('\n'));
        longest << (running.elapsed() - pausedMs) / 1000.0 + 1.0;
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] {
                commands.recorder().waitForGainPasses();
                return trims.size() == memos.size() + 1;
            }))
            << qPrintable(toasts.join('\n'));
        memos << trims.last();
    }

    const QStringList files
        = QDir(captures.path()).entryList({ QStringLiteral("Quorlin Voice *.m4a") }, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << qPrintable(toasts.join('\n'));
    QList<double> levels;
    QList<double> durations;
    for (const QString& memo : memos) {
        SCOPED_TRACE(memo.toStdString());
        EXPECT_TRUE(QFileInfo(memo).fileName().startsWith(QStringLiteral("Quorlin Voice ")));
        const auto probed = MediaProbe::probe(memo);
        ASSERT_TRUE(probed);
        const auto audio = MediaProbe::streams(*probed, QStringLiteral("audio"));
        ASSERT_EQ(audio.size(), 1);
        EXPECT_EQ(audio[0].value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        EXPECT_EQ(audio[0].value(QStringLiteral("channels")).toInt(), 1);
        EXPECT_EQ(audio[0].value(QStringLiteral("sample_rate")).toString(), QStringLiteral("44100"));
        const double duration = probed->value(QStringLiteral("format"))
                                    .toObject()
                                    .value(QStringLiteral("duration"))
                                    .toString()
                                    .toDouble();
        durations << duration;
        levels << MediaProbe::bandLevel(memo, 1000);
        EXPECT_GT(levels.last(), 0.005);
    }
    // The first memo left out its 1.5-s pause (about 3.5 s recorded), the second ran about 2.5 s.
    ASSERT_EQ(durations.size(), 2);
    ASSERT_EQ(longest.size(), 2);
    EXPECT_GT(durations[0], 2.5);
    EXPECT_LT(durations[0], longest[0]);
    EXPECT_GT(durations[1], 1.5);
    EXPECT_LT(durations[1], longest[1]);
    // The second memo was saved at half the volume.
    EXPECT_LT(levels[1], levels[0] * 0.75);
    EXPECT_TRUE(toasts.contains(QStringLiteral("Voice recording saved")));
}

// A memo still running when Quorlin quits is saved with its volume, as Stop would have saved it:
// the same tone at the same half volume, once stopped and once ended by quitting, lands equally
// loud.
TEST(VoiceMemoX11, QuittingDuringAMemoSavesItWithItsVolume)
{
    if (pactlOutput({ QStringLiteral("info") }).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "no sound server or ffmpeg";

    QTemporaryDir captures;
    AppSettings app;
    app.setRecordingAudioDeviceUID(QStringLiteral("default"));
    app.setVoiceRecordingQuality(VoiceRecordingQuality::standard);
    app.setVoiceRecordingGain(0.5);
    QStringList toasts;
    QStringList trims;
    double levels[2] = { 0, 0 };
    for (int round = 0; round < 2; ++round) {
        const bool quits = round == 1;
        SCOPED_TRACE(quits ? "ended by quitting" : "stopped");
        MicrophoneAccessCheck microphone(app);
        VoiceMemoCommands commands(app, microphone);
        commands.hooks.showToast = [&](const QString& text) { toasts << text; };
        commands.hooks.openTrim = [&](const QString& path) { trims << path; };
        commands.hooks.captureDirectory = [&] { return captures.path(); };
        const SoundServerTone tone(QStringLiteral("micfeed"), 1000);
        ASSERT_TRUE(tone.playing());
        QTest::qWait(800);
        commands.toggleVoiceRecordingFromPanel();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return app.isVoiceRecording(); })) << qPrintable(toasts.join('\n'));
        QTest::qWait(2500);
        const std::optional<QString> path = commands.recorder().outputPath();
        ASSERT_TRUE(path);
        if (quits) {
            commands.finishBeforeQuit();
        } else {
            const qsizetype before = trims.size();
            commands.toggleVoiceRecordingFromPanel();
            ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                commands.recorder().waitForGainPasses();
                return trims.size() > before;
            })) << qPrintable(toasts.join('\n'));
        }
        EXPECT_FALSE(app.isVoiceRecording());
        const auto probed = MediaProbe::probe(*path);
        ASSERT_TRUE(probed) << "the memo is playable";
        EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1);
        EXPECT_TRUE(QDir(captures.path()).entryList({ QStringLiteral(".*") }, QDir::Files | QDir::Hidden).isEmpty())
            << "no temporary file is left";
        levels[round] = MediaProbe::bandLevel(*path, 1000);
        EXPECT_GT(levels[round], 0.002);
    }
    // Without the volume the quit memo came out twice as loud.
    EXPECT_NEAR(levels[1] / levels[0], 1.0, 0.3) << levels[0] << " " << levels[1];
}
