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
        // While commands wait, the mirror keeps what they asked for.
        if (!engine_ || mirror_->pendingCommands.load() > 0)
            return;
        mirror_->position.store(engine_->position());
        mirror_->playing.store(engine_->isPlaying());
        mirror_->duration.store(engine_->duration());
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

void BackgroundMediaPlaybackEngine::post(std::function<void(MediaPlaybackEngine&)> command)
{
    auto* host = static_cast<EngineHost*>(worker_);
    state_->pendingCommands.fetch_add(1);
    QMetaObject::invokeMethod(host, [host, command = std::move(command)] { host->run(command); });
}

void BackgroundMediaPlaybackEngine::load(const QString& path)
{
    state_->position.store(0);
    state_->duration.store(0);
    state_->playing.store(false);
    post([path](MediaPlaybackEngine& engine) { engine.load(path); });
}

void BackgroundMediaPlaybackEngine::seek(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    state_->position.store(std::max(0.0, seconds));
    post([seconds](MediaPlaybackEngine& engine) { engine.seek(seconds); });
}

void BackgroundMediaPlaybackEngine::play()
{
    state_->playing.store(true);
    post([](MediaPlaybackEngine& engine) { engine.play(); });
}

void BackgroundMediaPlaybackEngine::pause()
{
    state_->playing.store(false);
    post([](MediaPlaybackEngine& engine) { engine.pause(); });
}
