// What the built application does, as a user meets it, when something outside the user's doing
// cuts into a recording: the recorded display is unplugged (the recording stops, the file that is
// kept plays, and the alert says why and where it is), and a sound server that starts after
// Quorlin is found by the next start (its microphone is recorded, no alert says it is missing).
#include "App/DesktopProbe.h"
#include "X11Keycodes.h"

#include "../../../Packages/QuorlinRecordingKit/tests/Recorder/MediaProbe.h"

#include <PrivateSoundServer.h>
#include <SplitMonitors.h>
#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;

// Alt+Shift+R after a person's pause.
bool toggleRecordingKeys()
{
    pauseAsAPersonDoes();
    return X11Test::typeKeyCombination({ altKey, shiftKey }, rKey);
}

bool launchRecordingApp(const AppHome& home, const QProcessEnvironment& environment, const QByteArray& settings,
    std::unique_ptr<RunningApp>& app)
{
    if (!home.isValid() || !home.writeSettings(settings))
        return false;
    app = std::make_unique<RunningApp>(environment);
    if (!app->started())
        return false;
    if (!QuorlinTest::waitUntil([&] { return app->log().contains(QLatin1String("Quorlin: mode applied")); }))
        return false;
    return waitUntilLaunchSettled(app->log());
}

} // namespace

TEST(RecordingInterruptedX11, UnpluggingTheRecordedDisplayStopsTheRecordingAndTheAlertSaysWhyAndWhereTheFileIs)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";

    X11Test::SplitMonitors monitors(QStringLiteral("RecordingUnplug"));
    ASSERT_TRUE(monitors.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    const AppHome home;
    std::unique_ptr<RunningApp> app;
    ASSERT_TRUE(launchRecordingApp(home, home.environment(),
        R"({"recordingAudioDeviceUID":null,"recordingAudioDeviceInitialized":true,"recordingCountdownSeconds":0,)"
        R"("recordingRegionEnabled":false,"recordingCaptureSystemAudio":false,"recordingMaxFPS":30})",
        app));
    const QString& log = app->log();
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens())
        all |= screen->geometry();
    const int half = all.width() / 2;

    // A recording of the right display, which is then unplugged.
    ASSERT_TRUE(X11Test::movePointerTo(half + 290, 400));
    ASSERT_TRUE(X11Test::movePointerBy(10, 0));
    QTest::qWait(300);
    ASSERT_TRUE(toggleRecordingKeys());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin Recording: state recording=1")); }))
        << qPrintable(log);
    EXPECT_TRUE(lastLogValue(log, QStringLiteral("Quorlin Recording: display="))
                    .contains(QStringLiteral("frame=%1,0").arg(half)))
        << qPrintable(log);
    // A few seconds into the file.
    QTest::qWait(2500);
    monitors.joinRight();

    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return log.contains(QLatin1String("Quorlin Recording: finished file=")); }, 60000))
        << qPrintable(log);
    const QString file = lastLogValue(log, QStringLiteral("Quorlin Recording: finished file="));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QStringLiteral("Quorlin Recording: error — ")); }))
        << qPrintable(log);
    EXPECT_EQ(lastLogValue(log, QStringLiteral("Quorlin Recording: error — ")),
        QStringLiteral("The recorded display was disconnected, so the recording stopped; it is saved in “%1”.")
            .arg(file));
    // The alert that says so is up; OK closes it.
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return X11Test::focusedWindowTitleContains(QStringLiteral("Quorlin")); }));
    QTest::qWait(300);
    ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));

    // What was recorded until then plays to its end.
    const auto probed = MediaProbe::probe(file);
    ASSERT_TRUE(probed) << qPrintable(file);
    EXPECT_GE(probed->value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
        2.0);
    const QString decoding = MediaProbe::decodeErrors(file);
    EXPECT_TRUE(decoding.isEmpty()) << qPrintable(decoding);
    EXPECT_TRUE(app->quit()) << qPrintable(app->log());
}

TEST(RecordingInterruptedX11, ASoundServerStartedAfterQuorlinIsFoundAtTheNextStartAndItsMicrophoneRecorded)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";

    // Quorlin starts where no sound server answers yet.
    PrivateSoundServer server;
    const AppHome home;
    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("PULSE_SERVER"), server.address());
    std::unique_ptr<RunningApp> app;
    ASSERT_TRUE(launchRecordingApp(home, environment,
        R"({"recordingAudioDeviceUID":"default","recordingAudioDeviceInitialized":true,)"
        R"("recordingCountdownSeconds":0,"recordingRegionEnabled":false,"recordingCaptureSystemAudio":false,)"
        R"("recordingMaxFPS":30})",
        app));
    const QString& log = app->log();
    ASSERT_TRUE(server.start(0)) << "pulseaudio did not start";

    ASSERT_TRUE(toggleRecordingKeys());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("Quorlin Recording: state recording=1")); }))
        << qPrintable(log);
    EXPECT_FALSE(log.contains(QLatin1String("Quorlin: microphone unavailable"))) << qPrintable(log);
    QTest::qWait(2000);
    ASSERT_TRUE(toggleRecordingKeys());
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return log.contains(QLatin1String("Quorlin Recording: finished file=")); }, 60000))
        << qPrintable(log);
    const QString file = lastLogValue(log, QStringLiteral("Quorlin Recording: finished file="));
    const auto probed = MediaProbe::probe(file);
    ASSERT_TRUE(probed) << qPrintable(file);
    // The microphone's side file was mixed in: the file has its sound track.
    EXPECT_EQ(MediaProbe::streams(*probed, QStringLiteral("audio")).size(), 1) << qPrintable(log);
    EXPECT_TRUE(app->quit()) << qPrintable(app->log());
}
