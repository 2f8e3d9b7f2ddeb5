// A screen recording with system audio while the sound server comes late, or dies and comes back:
// the user is told the recording goes on without sound, the sound is picked up again once a server
// answers, and the file has its sound after that, in step with its pictures. The X screen's real
// capture stream, and a PulseAudio server of the test's own.
#include "MediaProbe.h"

#include <QuorlinRecordingKit/Recorder/ScreenRecordingManager.h>

#include <PrivateSoundServer.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

namespace {

double probedSeconds(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString().toDouble();
}

// Runs the event loop while the recording goes on for `seconds` more.
bool recordFor(const ScreenRecordingManager& recorder, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    return QuorlinTest::waitUntil([&] { return !recorder.isRecording() || timer.elapsed() >= qint64(seconds * 1000); })
        && recorder.isRecording();
}

} // namespace

TEST(SoundServerRecordingX11, TheSoundOfAServerThatCameLateOrCameBackIsPickedUpAndTheUserIsTold)
{
    QUORLIN_REQUIRE_X11();
    PrivateSoundServer server;
    const SoundServerAddress address(server.address());
    QTemporaryDir folder;
    ScreenRecordingManager::Environment environment;
    environment.captureDirectory = [&folder] { return folder.path(); };
    ScreenRecordingManager recorder(environment, nullptr);
    bool ended = false;
    QString finished;
    QStringList errors;
    QStringList notices;
    recorder.onStateChange = [&](bool recording) { ended = !recording; };
    recorder.onFinished = [&](const QString& path) { finished = path; };
    recorder.onError = [&](const QString& text) { errors.append(text); };
    recorder.onNotice = [&](const QString& text) { notices.append(text); };
    const QString gone = QStringLiteral(
        "No sound server is answering, so the recording goes on without sound until one answers again.");
    const QString back = QStringLiteral("The sound server answers again, so the recording has sound again.");

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    struct Case {
        const char* name;
        bool serverAtStart;
    };
    const Case cases[] = {
        { "the server starts after the recording", false },
        { "the server dies mid-recording and is started again", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ended = false;
        finished.clear();
        errors.clear();
        notices.clear();
        server.kill();
        if (c.serverAtStart) {
            ASSERT_TRUE(server.start(440)) << "pulseaudio did not start";
        }
        ScreenRecordingManager::StartRequest request;
        request.screen.displayID = 1;
        request.screen.frame = screen->geometry();
        request.screen.scale = screen->devicePixelRatio();
        request.region = QRectF(100, 100, 480, 270);
        request.captureSystemAudio = true;
        request.frameRate = RecordingFrameRate::fps30;
        recorder.prepareAudio(true, std::nullopt);
        recorder.start(request);
        ASSERT_TRUE(recordFor(recorder, 1.5)) << errors.join(QLatin1Char('|')).toStdString();
        if (c.serverAtStart) {
            EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('|')).toStdString();
            server.kill();
        }
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return notices.contains(gone); }))
            << "the user was not told: " << notices.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(recordFor(recorder, 1.0));
        // The sound after the server's return is another tone: only the sound picked up again has it.
        ASSERT_TRUE(server.start(880)) << "pulseaudio did not start again";
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return notices.contains(back); }))
            << "the sound was not picked up again: " << notices.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(notices, (QStringList { gone, back }));
        ASSERT_TRUE(recordFor(recorder, 2.5));
        recorder.stop();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return ended && (!finished.isEmpty() || !errors.isEmpty()); }, 60000));
        ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        ASSERT_FALSE(finished.isEmpty());

        const std::optional<QJsonObject> probed = MediaProbe::probe(finished);
        ASSERT_TRUE(probed);
        const QList<QJsonObject> audio = MediaProbe::streams(*probed, QStringLiteral("audio"));
        ASSERT_EQ(audio.size(), 1);
        // The silence of the outage keeps the sound after it with its pictures: both tracks last
        // as long.
        const double duration = probedSeconds(probed->value(QStringLiteral("format")).toObject(), "duration");
        EXPECT_NEAR(probedSeconds(audio[0], "duration"), duration, 0.2);
        EXPECT_GT(MediaProbe::bandLevel(finished, 880), 0.05) << "the sound after the server came back is missing";
        const QString decoding = MediaProbe::decodeErrors(finished);
        EXPECT_TRUE(decoding.isEmpty()) << qPrintable(decoding);
    }
}
