#include <QuorlinPlatform/Media/BackgroundMediaPlaybackEngine.h>
#include <QuorlinPlatform/Media/FakeMediaPlaybackEngine.h>

#include "TestEnvironment.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

// A fake whose every command notes the thread it ran on; its load blocks, as a cold media
// framework does.
class SlowEngine : public FakeMediaPlaybackEngine {
public:
    struct Log {
        std::mutex mutex;
        QStringList calls;
        std::atomic<QThread*> thread { nullptr };
        std::atomic<bool> releaseLoad { false };
        std::atomic<bool> destroyed { false };
        // Set, the next position read (or seek) says so and waits until it is cleared.
        std::atomic<bool> holdPositionRead { false };
        std::atomic<bool> positionReadHeld { false };
        std::atomic<bool> holdSeek { false };
        std::atomic<bool> seekHeld { false };
    };
    explicit SlowEngine(std::shared_ptr<Log> log)
        : log_(std::move(log))
    {
        scriptedDuration = 42;
        log_->thread = QThread::currentThread();
    }
    ~SlowEngine() override { log_->destroyed = true; }
    void load(const QString& path) override
    {
        while (!log_->releaseLoad)
            QThread::msleep(5);
        FakeMediaPlaybackEngine::load(path);
        note("load");
    }
    double position() const override
    {
        hold(log_->holdPositionRead, log_->positionReadHeld);
        return FakeMediaPlaybackEngine::position();
    }
    void seek(double seconds) override
    {
        hold(log_->holdSeek, log_->seekHeld);
        FakeMediaPlaybackEngine::seek(seconds);
        note(QStringLiteral("seek %1").arg(seconds));
    }
    void play() override
    {
        FakeMediaPlaybackEngine::play();
        note("play");
    }
    void pause() override
    {
        FakeMediaPlaybackEngine::pause();
        note("pause");
    }

private:
    static void hold(std::atomic<bool>& holding, std::atomic<bool>& held)
    {
        if (!holding)
            return;
        held = true;
        while (holding)
            QThread::msleep(1);
    }
    void note(const QString& call)
    {
        std::lock_guard lock(log_->mutex);
        log_->calls.append(call);
    }
    std::shared_ptr<Log> log_;
};

TEST(BackgroundMediaPlaybackEngine, CommandsRunInOrderOffTheGuiThreadWhileReadsAnswerAtOnce)
{
    auto log = std::make_shared<SlowEngine::Log>();
    auto engine = std::make_unique<BackgroundMediaPlaybackEngine>([log] { return std::make_unique<SlowEngine>(log); });
    double announced = -1;
    QObject::connect(engine.get(), &MediaPlaybackEngine::durationChanged, [&](double seconds) { announced = seconds; });

    // The load blocks its thread, not this one: the commands after it are taken at once and the
    // mirror shows what they asked for.
    engine->load(QStringLiteral("/nowhere.m4a"));
    engine->seek(12.5);
    engine->play();
    EXPECT_DOUBLE_EQ(engine->position(), 12.5);
    EXPECT_TRUE(engine->isPlaying());
    engine->seek(std::nan(""));
    EXPECT_DOUBLE_EQ(engine->position(), 0);
    engine->seek(3);

    log->releaseLoad = true;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        std::lock_guard lock(log->mutex);
        return log->calls.size() == 5;
    }));
    {
        std::lock_guard lock(log->mutex);
        EXPECT_EQ(log->calls, QStringList({ "load", "seek 12.5", "play", "seek 0", "seek 3" }));
    }
    EXPECT_NE(log->thread.load(), QThread::currentThread());
    EXPECT_EQ(log->thread.load(), BackgroundMediaPlaybackEngine::mediaThread());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return announced == 42; }));
    EXPECT_DOUBLE_EQ(engine->duration(), 42);
    EXPECT_DOUBLE_EQ(engine->position(), 3);

    engine->pause();
    EXPECT_FALSE(engine->isPlaying());
    // Going away never waits for the engine; it is stopped and deleted on its thread.
    engine.reset();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log->destroyed.load(); }));
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->calls.mid(5), QStringList({ "pause", "pause" }));
}

TEST(BackgroundMediaPlaybackEngine, AReportReadFromTheEngineJustBeforeASeekNeverHidesTheSeek)
{
    auto log = std::make_shared<SlowEngine::Log>();
    log->releaseLoad = true;
    auto engine = std::make_unique<BackgroundMediaPlaybackEngine>([log] { return std::make_unique<SlowEngine>(log); });
    engine->load(QStringLiteral("/nowhere.mp4"));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return engine->duration() == 42; }));

    // The media thread's periodic report is in the middle of reading the old position when the
    // user drags the playhead; the seek itself then waits on the media thread.
    log->holdPositionRead = true;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log->positionReadHeld.load(); }));
    log->holdSeek = true;
    engine->seek(7);
    log->holdPositionRead = false;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log->seekHeld.load(); }));
    // The report finished before the seek began: the playhead stays where it was dropped.
    EXPECT_DOUBLE_EQ(engine->position(), 7);

    log->holdSeek = false;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        std::lock_guard lock(log->mutex);
        return log->calls.contains(QStringLiteral("seek 7"));
    }));
    EXPECT_DOUBLE_EQ(engine->position(), 7);
    engine.reset();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log->destroyed.load(); }));
}

} // namespace
