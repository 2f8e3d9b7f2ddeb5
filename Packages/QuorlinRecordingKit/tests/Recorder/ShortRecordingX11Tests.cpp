// Short screen recordings with the real devices: the X screen's capture stream and system audio
// from the sound server's monitor, as the application opens them (audio prepared just before the
// start). However soon after its start a recording is stopped, even before the stream's first
// picture or the first sound, it leaves a playable MP4 that lasts as long as the recording ran,
// with its sound track.
#include "MediaProbe.h"

#include <QuorlinRecordingKit/Recorder/ScreenRecordingManager.h>

#include <SoundServerTone.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <optional>

namespace {

double number(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString().toDouble();
}

} // namespace

TEST(ShortRecordingX11, ARecordingStoppedSoonAfterItsStartIsAPlayableFileOfItsLength)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_FALSE(pactlOutput({ QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks") }).isEmpty())
        << "needs the test services' sound server";
    const SoundServerTone tone(QStringLiteral("sysaudio"), 440);
    ASSERT_TRUE(tone.playing());

    QTemporaryDir folder;
    ScreenRecordingManager::Environment environment;
    environment.captureDirectory = [&folder] { return folder.path(); };
    ScreenRecordingManager recorder(environment, nullptr);
    bool started = false;
    bool ended = false;
    QString finished;
    QStringList errors;
    recorder.onStateChange = [&](bool recording) { (recording ? started : ended) = true; };
    recorder.onFinished = [&](const QString& path) { finished = path; };
    recorder.onError = [&](const QString& text) { errors.append(text); };

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    struct Case {
        const char* name;
        double seconds;
        bool region;
        RecordingFrameRate frameRate;
    };
    // Several rounds with one recorder, as in one launch of the application.
    const Case cases[] = {
        { "0.2 s of the whole display", 0.2, false, RecordingFrameRate::fps30 },
        { "1 s of a region", 1.0, true, RecordingFrameRate::fps60 },
        { "2 s of the whole display", 2.0, false, RecordingFrameRate::fps30 },
        { "0.2 s of a region", 0.2, true, RecordingFrameRate::fps60 },
        { "1 s of the whole display", 1.0, false, RecordingFrameRate::fps30 },
        { "2 s of a region", 2.0, true, RecordingFrameRate::fps60 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started = ended = false;
        finished.clear();
        errors.clear();
        ScreenRecordingManager::StartRequest request;
        request.screen.displayID = 1;
        request.screen.frame = screen->geometry();
        request.screen.scale = screen->devicePixelRatio();
        if (c.region)
            request.region = QRectF(200, 150, 640, 360);
        request.captureSystemAudio = true;
        request.frameRate = c.frameRate;

        // As the application does: the sound opens, then the recording starts at once.
        recorder.prepareAudio(true, std::nullopt);
        QElapsedTimer wall;
        wall.start();
        recorder.start(request);
        // The recording's length is the case's: the stop comes then, whatever has arrived.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return wall.elapsed() >= qint64(c.seconds * 1000); }));
        const double recorded = wall.nsecsElapsed() / 1e9;
        ASSERT_TRUE(recorder.isRecording()) << errors.join(QLatin1Char('|')).toStdString();
        recorder.stop();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return ended && (!finished.isEmpty() || !errors.isEmpty()); }, 60000));
        EXPECT_TRUE(started);
        ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        ASSERT_FALSE(finished.isEmpty());

        const std::optional<QJsonObject> probed = MediaProbe::probe(finished, true);
        ASSERT_TRUE(probed) << "ffprobe cannot read " << finished.toStdString();
        const QList<QJsonObject> video = MediaProbe::streams(*probed, QStringLiteral("video"));
        ASSERT_EQ(video.size(), 1);
        const QList<double> times = MediaProbe::videoPacketTimes(*probed);
        ASSERT_GE(times.size(), 1);
        EXPECT_NEAR(times.first(), 0.0, 0.002);
        for (qsizetype i = 1; i < times.size(); ++i)
            EXPECT_LE(times[i] - times[i - 1], ScreenRecordingManager::stillFrameRepeatSeconds + 0.002)
                << "frame " << i;
        // The file lasts from the start to the stop, its last picture a frame long.
        const double frame = 1.0 / rawValue(c.frameRate);
        const double duration = number(probed->value(QStringLiteral("format")).toObject(), "duration");
        EXPECT_NEAR(duration, recorded + frame, 2 * frame) << "recorded " << recorded << " s";
        EXPECT_NEAR(times.last(), recorded, 2 * frame);
        // The sound track is there and covers the recording (silence where nothing came yet).
        const QList<QJsonObject> audio = MediaProbe::streams(*probed, QStringLiteral("audio"));
        ASSERT_EQ(audio.size(), 1);
        EXPECT_EQ(audio[0].value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        EXPECT_NEAR(number(audio[0], "duration"), recorded, 0.1) << "recorded " << recorded << " s";
    }
}
