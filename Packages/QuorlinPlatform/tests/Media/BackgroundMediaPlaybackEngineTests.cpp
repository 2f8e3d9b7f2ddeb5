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
    void seek(double seconds) override
    {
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

} // namespace
