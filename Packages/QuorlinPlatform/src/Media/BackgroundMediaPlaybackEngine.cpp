#include "Media/BackgroundMediaPlaybackEngine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {

// How often the media thread copies the engine's position into the mirror.
constexpr int mirrorIntervalMs = 15;

QThread* sharedThread = nullptr;

void endMediaThread()
{
    if (!sharedThread)
        return;
    // Engines still there are deleted as the thread's loop ends.
    sharedThread->quit();
    sharedThread->wait();
    delete sharedThread;
    sharedThread = nullptr;
}

// The engine's home on the media thread: runs the posted commands and keeps the mirror.
class EngineHost : public QObject {
public:
    EngineHost(std::shared_ptr<BackgroundMediaPlaybackEngine::Mirror> mirror)
        : mirror_(std::move(mirror))
    {
    }

    void start(const BackgroundMediaPlaybackEngine::Factory& factory)
    {
        engine_ = factory();
        if (!engine_)
            return;
        timer_ = new QTimer(this);
        timer_->setInterval(mirrorIntervalMs);
        connect(timer_, &QTimer::timeout, this, &EngineHost::refresh);
        connect(engine_.get(), &MediaPlaybackEngine::durationChanged, this, [this](double seconds) {
            mirror_->duration.store(seconds);
            emit durationKnown(seconds);
        });
        timer_->start();
    }

    void run(const std::function<void(MediaPlaybackEngine&)>& command)
    {
        if (engine_)
            command(*engine_);
        mirror_->pendingCommands.fetch_sub(1);
        refresh();
    }

    void refresh()
    {
        if (!engine_ || mirror_->pendingCommands.load() > 0)
            return;
        const double position = engine_->position();
        const bool playing = engine_->isPlaying();
        const double duration = engine_->duration();
        // While commands wait, the mirror keeps what they asked for; one posted while the engine
        // was read makes this report stale.
        std::lock_guard lock(mirror_->reportLock);
        if (mirror_->pendingCommands.load() > 0)
            return;
        mirror_->position.store(position);
        mirror_->playing.store(playing);
        mirror_->duration.store(duration);
    }

    std::function<void(double)> durationKnown = [](double) {};

private:
    std::shared_ptr<BackgroundMediaPlaybackEngine::Mirror> mirror_;
    std::unique_ptr<MediaPlaybackEngine> engine_;
    QTimer* timer_ = nullptr;
};

} // namespace

QThread* BackgroundMediaPlaybackEngine::mediaThread()
{
    if (!sharedThread) {
        sharedThread = new QThread;
        sharedThread->setObjectName(QStringLiteral("Quorlin media"));
        sharedThread->start();
        qAddPostRoutine(endMediaThread);
    }
    return sharedThread;
}

BackgroundMediaPlaybackEngine::BackgroundMediaPlaybackEngine(Factory factory, QObject* parent)
    : MediaPlaybackEngine(parent)
    , state_(std::make_shared<Mirror>())
{
    auto* host = new EngineHost(state_);
    host->moveToThread(mediaThread());
    worker_ = host;
    QPointer<BackgroundMediaPlaybackEngine> self(this);
    host->durationKnown = [self](double seconds) {
        QMetaObject::invokeMethod(
            qApp,
            [self, seconds] {
                if (self)
                    emit self->durationChanged(seconds);
            },
            Qt::QueuedConnection);
    };
    state_->pendingCommands.fetch_add(1);
    QMetaObject::invokeMethod(host, [host, factory = std::move(factory)] {
        host->start(factory);
        host->run([](MediaPlaybackEngine&) {});
    });
}

BackgroundMediaPlaybackEngine::~BackgroundMediaPlaybackEngine()
{
    // The engine stops and goes on its own thread; nothing here waits for it.
    auto* host = static_cast<EngineHost*>(worker_);
    state_->pendingCommands.fetch_add(1);
    QMetaObject::invokeMethod(host, [host] {
        host->durationKnown = [](double) {};
        host->run([](MediaPlaybackEngine& engine) { engine.pause(); });
    });
    host->deleteLater();
}

void BackgroundMediaPlaybackEngine::post(
    std::function<void(MediaPlaybackEngine&)> command, const std::function<void(Mirror&)>& ask)
{
    auto* host = static_cast<EngineHost*>(worker_);
    {
        std::lock_guard lock(state_->reportLock);
        state_->pendingCommands.fetch_add(1);
        if (ask)
            ask(*state_);
    }
    QMetaObject::invokeMethod(host, [host, command = std::move(command)] { host->run(command); });
}

void BackgroundMediaPlaybackEngine::load(const QString& path)
{
    post([path](MediaPlaybackEngine& engine) { engine.load(path); },
        [](Mirror& mirror) {
            mirror.position.store(0);
            mirror.duration.store(0);
            mirror.playing.store(false);
        });
}

void BackgroundMediaPlaybackEngine::seek(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    post([seconds](MediaPlaybackEngine& engine) { engine.seek(seconds); },
        [seconds](Mirror& mirror) { mirror.position.store(std::max(0.0, seconds)); });
}

void BackgroundMediaPlaybackEngine::play()
{
    post([](MediaPlaybackEngine& engine) { engine.play(); }, [](Mirror& mirror) { mirror.playing.store(true); });
}

void BackgroundMediaPlaybackEngine::pause()
{
    post([](MediaPlaybackEngine& engine) { engine.pause(); }, [](Mirror& mirror) { mirror.playing.store(false); });
}
