#include <QuorlinLectureKit/Sessions/SessionAudioRecorder.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <QuorlinPlatform/Audio/FakeAudioCaptureSource.h>

#include <DecodedSound.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A sound server of the test's own whose default source is a steady sine tone.
class AudioRecorderSoundServer {
public:
    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            return false;
        socket_ = dir_.filePath("native");
        const QString runtime = dir_.filePath("runtime");
        QDir().mkpath(runtime);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("HOME", dir_.path());
        environment.remove("PULSE_SERVER");
        server_.setProcessEnvironment(environment);
        server_.start(QStringLiteral("pulseaudio"),
            { "--daemonize=no", "-n", "--exit-idle-time=-1", "--disable-shm=yes", "--use-pid-file=no", "--system=false",
                "--log-target=stderr", "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket_, "-L",
                "module-null-sink sink_name=silence", "-L",
                "module-sine-source source_name=tone frequency=440 rate=44100", "-L", "module-always-sink" });
        if (!server_.waitForStarted(QuorlinTest::loadedMachineCeilingMs))
            return false;
        previous_ = qgetenv("PULSE_SERVER");
        hadPrevious_ = qEnvironmentVariableIsSet("PULSE_SERVER");
        qputenv("PULSE_SERVER", ("unix:" + socket_).toUtf8());
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < QuorlinTest::loadedMachineCeilingMs) {
            QProcess pactl;
            pactl.start("pactl", { "set-default-source", "tone" });
            if (pactl.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && pactl.exitCode() == 0)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    ~AudioRecorderSoundServer()
    {
        if (hadPrevious_)
            qputenv("PULSE_SERVER", previous_);
        else
            qunsetenv("PULSE_SERVER");
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(QuorlinTest::loadedMachineCeilingMs))
                server_.kill();
            server_.waitForFinished(2000);
        }
    }

private:
    QTemporaryDir dir_;
    QString socket_;
    QProcess server_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

QJsonObject probe(const QString& path)
{
    QByteArray output;
    if (!DeckFixtures::run("ffprobe", { "-v", "error", "-print_format", "json", "-show_format", "-show_streams", path },
            30000, &output))
        return {};
    return QJsonDocument::fromJson(output).object();
}

TEST(SessionAudioRecorder, RecordsTheDefaultMicrophoneAsMonoAacAt44100)
{
    AudioRecorderSoundServer server;
    if (!server.start())
        GTEST_SKIP() << "no pulseaudio to run privately";
    QTemporaryDir dir;
    const QString first = dir.filePath("a.m4a");
    SessionAudioRecorder recorder;
    ASSERT_TRUE(recorder.start(first));
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.currentFilePath(), first);
    // A second start goes on into the first file.
    EXPECT_TRUE(recorder.start(dir.filePath("b.m4a")));
    EXPECT_EQ(recorder.currentFilePath(), first);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return recorder.startDate().has_value(); }));
    const QDateTime started = *recorder.startDate();
    EXPECT_LE(qAbs(started.msecsTo(QDateTime::currentDateTimeUtc())), 5000);
    QElapsedTimer recording;
    recording.start();
    // Recording runs on the sound server's thread; the test only waits for time to pass.
    QuorlinTest::waitUntil([&] { return recording.elapsed() >= 2000; });
    const double seconds = recording.elapsed() / 1000.0;
    EXPECT_EQ(recorder.stop(), first);
    EXPECT_FALSE(recorder.stop());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.currentFilePath());
    EXPECT_FALSE(recorder.startDate());
    EXPECT_FALSE(QFile::exists(dir.filePath("b.m4a")));

    const QJsonObject info = probe(first);
    const QJsonArray streams = info.value("streams").toArray();
    ASSERT_EQ(streams.size(), 1) << QJsonDocument(info).toJson().constData();
    const QJsonObject audio = streams[0].toObject();
    EXPECT_EQ(audio.value("codec_name").toString(), "aac");
    EXPECT_EQ(audio.value("sample_rate").toString(), "44100");
    EXPECT_EQ(audio.value("channels").toInt(), 1);
    EXPECT_TRUE(info.value("format").toObject().value("format_name").toString().contains("m4a"));
    const double duration = info.value("format").toObject().value("duration").toString().toDouble();
    EXPECT_NEAR(duration, seconds, 0.6);

    // It can be started again into a new file.
    ASSERT_TRUE(recorder.start(dir.filePath("c.m4a")));
    EXPECT_EQ(recorder.stop(), dir.filePath("c.m4a"));
}

TEST(SessionAudioRecorder, AMicrophoneThatCannotOpenIsAFailedStart)
{
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("PULSE_SERVER");
    const bool had = qEnvironmentVariableIsSet("PULSE_SERVER");
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath("no-server")).toUtf8());
    SessionAudioRecorder recorder;
    EXPECT_FALSE(recorder.start(dir.filePath("a.m4a")));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.stop());
    if (had)
        qputenv("PULSE_SERVER", previous);
    else
        qunsetenv("PULSE_SERVER");
}

// When the sound server stalls, the samples it never handed over before the stop are silence:
// the file lasts until the stop, as the session's events do, and what did arrive keeps its place.
TEST(SessionAudioRecorder, AServerThatStalledBeforeTheStopLeavesSilenceUntilTheStop)
{
    struct Case {
        double deliveredSeconds;
        double quietSeconds; // from the last delivered sample to the stop
    };
    for (const Case& item : { Case { 0.5, 1.5 }, Case { 1.0, 0.0 } }) {
        SCOPED_TRACE(item.quietSeconds);
        QTemporaryDir dir;
        FakeAudioCaptureSource* fake = nullptr;
        SessionAudioRecorder recorder({ .makeSource =
                                            [&] {
                                                auto source = std::make_unique<FakeAudioCaptureSource>();
                                                fake = source.get();
                                                return source;
                                            },
            .makeWriter = {},
            .clock = [] { return 1000.0; } });
        const QString path = dir.filePath("a.m4a");
        ASSERT_TRUE(recorder.start(path));
        ASSERT_TRUE(fake);
        const double first = 1000.0 - item.quietSeconds - item.deliveredSeconds;
        constexpr qsizetype bufferFrames = 480;
        std::vector<float> tone(size_t(bufferFrames) * 2);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.25f * float(std::sin(double(i / 2) * 0.06));
        const auto buffers = qsizetype(item.deliveredSeconds * AudioCaptureSource::sampleRate / bufferFrames);
        for (qsizetype b = 0; b < buffers; ++b)
            fake->deliver(tone.data(), bufferFrames, first + double(b * bufferFrames) / AudioCaptureSource::sampleRate);
        EXPECT_EQ(recorder.stop(), path);
        const double duration = probe(path).value("format").toObject().value("duration").toString().toDouble();
        EXPECT_NEAR(duration, item.deliveredSeconds + item.quietSeconds, 0.1);
    }
}

// How a source hands its samples over does not change the file: every sample is kept, laid end to
// end, and silence stands only where the source had none to give (a hole it reported as silence,
// a stall in which its samples were lost).
TEST(SessionAudioRecorder, KeepsEverySampleHoweverTheSourceHandsItOver)
{
    constexpr int rate = AudioCaptureSource::sampleRate;
    constexpr double opened = 100.0;
    constexpr double taken = 6.0; // seconds of sound the source takes from the stream's start
    struct Piece {
        double from; // when its first sample was taken
        qsizetype frames;
        double arrival;
        bool hole = false; // the server reported these samples missing: silence
    };
    // Pieces of `frames` from `from` to `to`, each arriving `after` its last sample was taken.
    const auto run = [](double from, double to, qsizetype frames, double after) {
        std::vector<Piece> out;
        for (double at = from; at + double(frames) / rate <= to + 1e-9; at += double(frames) / rate)
            out.push_back({ at, frames, at + double(frames) / rate + after });
        return out;
    };
    const auto join = [](std::vector<std::vector<Piece>> parts) {
        std::vector<Piece> out;
        for (const auto& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    // Three 2-s blocks rendered ahead, each handed over in twelve pieces within a millisecond.
    std::vector<Piece> blocks;
    for (int block = 0; block < 3; ++block) {
        for (int piece = 0; piece < 12; ++piece)
            blocks.push_back(
                { opened + 2.0 * block + piece * 8000.0 / rate, 8000, opened + 0.001 + 2.0 * block + piece * 1e-5 });
    }
    std::vector<Piece> hole = run(opened, opened + taken, 480, 0.002);
    for (Piece& piece : hole)
        piece.hole = piece.from >= opened + 2.0 && piece.from < opened + 2.5;
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        std::vector<DecodedSound::Silence> silences;
        double lost = 0.0; // seconds whose samples never came: silence in the file
    };
    const Case cases[] = {
        { "10-ms buffers on time", run(opened, opened + taken, 480, 0.002), {} },
        { "early: 50-ms buffers 100 ms before their end", run(opened, opened + taken, 2400, -0.1), {} },
        { "late: 10-ms buffers 150 ms after their end", run(opened, opened + taken, 480, 0.15), {} },
        { "2-s blocks rendered ahead, in pieces", blocks, {} },
        { "a hole of 0.5 s the server reported", hole, { { 2.0, 0.5 } } },
        { "a stall of 1 s, its samples lost",
            join({ run(opened, opened + 3.0, 480, 0.002), run(opened + 4.0, opened + taken, 480, 0.002) }),
            { { 3.0, 1.0 } }, 1.0 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QTemporaryDir dir;
        FakeAudioCaptureSource* fake = nullptr;
        double now = opened;
        SessionAudioRecorder recorder({ .makeSource =
                                            [&] {
                                                auto source = std::make_unique<FakeAudioCaptureSource>();
                                                source->openedAt = opened;
                                                fake = source.get();
                                                return source;
                                            },
            .makeWriter = {},
            .clock = [&] { return now; } });
        const QString path = dir.filePath("a.m4a");
        ASSERT_TRUE(recorder.start(path));
        ASSERT_TRUE(fake);
        double delivered = 0.0;
        std::vector<float> samples;
        for (const Piece& piece : item.pieces) {
            samples.resize(size_t(piece.frames) * 2);
            for (qsizetype i = 0; i < piece.frames; ++i) {
                const double t = piece.from + double(i) / rate;
                const float value = piece.hole ? 0.0f : 0.25f * float(std::sin(2.0 * M_PI * 440.0 * t));
                samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] = value;
            }
            now = std::max(now, piece.arrival);
            fake->arrive(samples.data(), piece.frames, piece.arrival);
            delivered += double(piece.frames) / rate;
        }
        now = opened + taken; // stopped as the last sample was taken
        ASSERT_EQ(recorder.stop(), path);

        constexpr int fileRate = SessionAudioRecorder::sampleRate;
        const std::optional<std::vector<float>> decoded = DecodedSound::decodeMono(path, fileRate);
        ASSERT_TRUE(decoded);
        // Every sample delivered is in the file, and silence only for what never came. (The file
        // starts with the encoder's priming: times count from the first sound.)
        const auto sounding = [](float sample) { return std::abs(sample) > 0.01f; };
        const auto first = std::find_if(decoded->begin(), decoded->end(), sounding);
        const auto last = std::find_if(decoded->rbegin(), decoded->rend(), sounding);
        ASSERT_NE(first, decoded->end());
        const double soundStart = double(first - decoded->begin()) / fileRate;
        EXPECT_NEAR(
            double(decoded->rend() - last - (first - decoded->begin())) / fileRate, delivered + item.lost, 0.01);
        const std::vector<DecodedSound::Silence> found = DecodedSound::silences(*decoded, fileRate);
        EXPECT_EQ(found.size(), item.silences.size());
        for (size_t i = 0; i < std::min(found.size(), item.silences.size()); ++i) {
            EXPECT_NEAR(found[i].start - soundStart, item.silences[i].start, 0.015);
            EXPECT_NEAR(found[i].length, item.silences[i].length, 0.04);
        }
    }
}

} // namespace
