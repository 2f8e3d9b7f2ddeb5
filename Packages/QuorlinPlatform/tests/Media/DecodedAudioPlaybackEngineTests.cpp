#include <QuorlinPlatform/Media/AudioPlaybackSink.h>
#include <QuorlinPlatform/Media/DecodedAudioPlaybackEngine.h>

#include "TestEnvironment.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int rate = 8000;
constexpr double fileSeconds = 10;

// A sink on the wall clock: each write takes as long as its sound lasts, and `queued` seconds
// stay unheard behind what was written. It keeps the first sample of every run written after a
// flush (the fixture's samples say their own time).
class ClockedSink : public AudioPlaybackSink {
public:
    struct Log {
        std::mutex mutex;
        std::vector<float> runStarts;
        int flushes = 0;
        bool openFails = false;
    };
    ClockedSink(std::shared_ptr<Log> log, double queued)
        : log_(std::move(log))
        , queued_(queued)
    {
    }
    bool open(int sampleRate, int channels, QString* error) override
    {
        if (log_->openFails) {
            *error = QStringLiteral("no server");
            return false;
        }
        rate_ = sampleRate;
        channels_ = channels;
        open_ = true;
        return true;
    }
    bool isOpen() const override { return open_; }
    bool write(const float* interleaved, qsizetype frames) override
    {
        {
            std::lock_guard guard(log_->mutex);
            if (startRun_)
                log_->runStarts.push_back(interleaved[0]);
        }
        startRun_ = false;
        written_ += frames;
        std::this_thread::sleep_for(std::chrono::duration<double>(double(frames) / rate_));
        return true;
    }
    void flush() override
    {
        std::lock_guard guard(log_->mutex);
        ++log_->flushes;
        startRun_ = true;
        written_ = 0;
    }
    double latency() override { return std::min(queued_, double(written_) / rate_); }

private:
    std::shared_ptr<Log> log_;
    double queued_;
    int rate_ = 0;
    int channels_ = 0;
    bool open_ = false;
    bool startRun_ = true;
    qint64 written_ = 0;
};

// Ten seconds of mono float WAV whose every sample is its own time in tenths of the file.
QString rampFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("ramp.wav"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("aevalsrc=t/10:s=%1:d=%2").arg(rate).arg(fileSeconds),
            QStringLiteral("-c:a"), QStringLiteral("pcm_f32le"), path });
    EXPECT_TRUE(ffmpeg.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && ffmpeg.exitCode() == 0);
    return path;
}

// A sound server slow to answer: open() waits until the test lets it go.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    void release()
    {
        std::lock_guard guard(mutex);
        open = true;
        changed.notify_all();
    }
};

class GatedSink : public ClockedSink {
public:
    GatedSink(std::shared_ptr<Log> log, std::shared_ptr<Gate> gate)
        : ClockedSink(std::move(log), 0.1)
        , gate_(std::move(gate))
    {
    }
    bool open(int sampleRate, int channels, QString* error) override
    {
        {
            std::unique_lock guard(gate_->mutex);
            gate_->entered = true;
            gate_->changed.notify_all();
            gate_->changed.wait(guard, [&] { return gate_->open; });
        }
        return ClockedSink::open(sampleRate, channels, error);
    }

private:
    std::shared_ptr<Gate> gate_;
};

struct Player {
    std::shared_ptr<ClockedSink::Log> log = std::make_shared<ClockedSink::Log>();
    DecodedAudioPlaybackEngine engine;

    explicit Player(double queued = 0.1)
        : engine([log = log, queued] { return std::make_unique<ClockedSink>(log, queued); })
    {
    }
    std::vector<float> runStarts()
    {
        std::lock_guard guard(log->mutex);
        return log->runStarts;
    }
};

TEST(DecodedAudioPlayback, PlayAfterASeekStartsWithTheSampleAtThatTime)
{
    QTemporaryDir dir;
    const QString file = rampFile(dir);
    Player player;
    QSignalSpy duration(&player.engine, &MediaPlaybackEngine::durationChanged);
    player.engine.load(file);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !duration.isEmpty(); }));
    EXPECT_NEAR(player.engine.duration(), fileSeconds, 0.01);

    const double targets[] = { 0, 1.5, 7.25, 3 };
    for (const double target : targets) {
        const size_t runs = player.runStarts().size();
        player.engine.seek(target);
        EXPECT_DOUBLE_EQ(player.engine.position(), target) << "a seek shows at once";
        player.engine.play();
        EXPECT_TRUE(player.engine.isPlaying());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return player.runStarts().size() > runs; })) << target;
        EXPECT_NEAR(player.runStarts().back() * 10, target, 1.5 / rate) << "the first sound is the playhead's";
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return player.engine.position() > target + 0.1; }))
            << "the position follows the sound heard";
        player.engine.pause();
        EXPECT_FALSE(player.engine.isPlaying());
    }
}

TEST(DecodedAudioPlayback, ResumeStartsWhereTheSoundWasHeardNotWhereItWasWritten)
{
    QTemporaryDir dir;
    const QString file = rampFile(dir);
    Player player(0.3);
    player.engine.load(file);
    player.engine.play();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return player.engine.position() > 0.8; }));
    player.engine.pause();
    // The pause lands once the engine's thread takes it; the heard position stays from then on.
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        std::lock_guard guard(player.log->mutex);
        return player.log->flushes >= 1;
    }));
    const double heard = player.engine.position();
    EXPECT_GT(heard, 0.8);
    EXPECT_LT(heard, 2.0);
    const size_t runs = player.runStarts().size();
    player.engine.play();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return player.runStarts().size() > runs; }));
    EXPECT_NEAR(player.runStarts().back() * 10, heard, 0.05) << "the 0.3 s queued at the pause is played again";
}

TEST(DecodedAudioPlayback, WithoutASoundOutputThePositionRunsOnTheWallClockToTheEnd)
{
    QTemporaryDir dir;
    const QString file = rampFile(dir);
    Player player;
    player.log->openFails = true;
    player.engine.load(file);
    player.engine.seek(fileSeconds - 0.5);
    player.engine.play();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return player.engine.position() > fileSeconds - 0.3; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !player.engine.isPlaying(); })) << "the play ends";
    EXPECT_NEAR(player.engine.position(), fileSeconds, 0.05);
}

TEST(DecodedAudioPlayback, AnUnreadableFileHasNoDurationAndDoesNotPlay)
{
    QTemporaryDir dir;
    Player player;
    QSignalSpy duration(&player.engine, &MediaPlaybackEngine::durationChanged);
    player.engine.load(dir.filePath(QStringLiteral("missing.m4a")));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !duration.isEmpty(); }));
    EXPECT_EQ(player.engine.duration(), 0);
    player.engine.play();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !player.engine.isPlaying(); }));
}

TEST(DecodedAudioPlayback, ASeekAndPlayAskedWhileTheSoundServerIsSlowToAnswerAreKept)
{
    QTemporaryDir dir;
    const QString file = rampFile(dir);
    auto log = std::make_shared<ClockedSink::Log>();
    auto gate = std::make_shared<Gate>();
    DecodedAudioPlaybackEngine engine([log, gate] { return std::make_unique<GatedSink>(log, gate); });
    engine.load(file);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        std::lock_guard guard(gate->mutex);
        return gate->entered;
    }));
    // The teacher drags to 4 s and presses Play while the output is still being opened.
    engine.seek(4.0);
    engine.play();
    EXPECT_DOUBLE_EQ(engine.position(), 4.0);
    EXPECT_TRUE(engine.isPlaying());
    gate->release();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        std::lock_guard guard(log->mutex);
        return !log->runStarts.empty();
    }));
    std::lock_guard guard(log->mutex);
    EXPECT_NEAR(log->runStarts.front() * 10, 4.0, 1.5 / rate) << "the first sound is from where the seek asked";
}

TEST(DecodedAudioPlayback, ClosingDoesNotWaitForASoundServerThatDoesNotAnswer)
{
    QTemporaryDir dir;
    const QString file = rampFile(dir);
    auto log = std::make_shared<ClockedSink::Log>();
    auto gate = std::make_shared<Gate>();
    auto engine = std::make_unique<DecodedAudioPlaybackEngine>(
        [log, gate] { return std::make_unique<GatedSink>(log, gate); });
    engine->load(file);
    engine->play();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        std::lock_guard guard(gate->mutex);
        return gate->entered;
    }));
    // Should closing wait for the server, the watchdog answers in its place after 30 s and the
    // test fails instead of hanging.
    bool watchdogAnswered = false;
    bool closed = false;
    std::mutex watchdogMutex;
    std::condition_variable watchdogWake;
    std::thread watchdog([&] {
        std::unique_lock guard(watchdogMutex);
        if (!watchdogWake.wait_for(
                guard, std::chrono::milliseconds(QuorlinTest::loadedMachineCeilingMs), [&] { return closed; })) {
            watchdogAnswered = true;
            gate->release();
        }
    });
    engine.reset();
    {
        std::lock_guard guard(watchdogMutex);
        closed = true;
    }
    watchdogWake.notify_all();
    watchdog.join();
    EXPECT_FALSE(watchdogAnswered) << "closing the player waited for the sound server";
    // The server answers late; the player's thread then ends on its own.
    gate->release();
}

} // namespace
