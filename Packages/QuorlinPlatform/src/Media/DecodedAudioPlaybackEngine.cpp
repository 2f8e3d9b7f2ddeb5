#include "Media/DecodedAudioPlaybackEngine.h"

#include "Media/AudioFileReader.h"
#include "Media/FakeMediaPlaybackEngine.h"
#include "Platform/PlatformMode.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// How much sound one write hands to the sink (the position moves in these steps).
constexpr double chunkSeconds = 0.02;
// Below this much queued sound at the end of the file, the play is over.
constexpr double drainedSeconds = 0.005;

} // namespace

struct DecodedAudioPlaybackEngine::Shared {
    std::mutex lock;
    std::condition_variable wake;
    // Commands, newest state only (guarded by `lock`).
    std::optional<QString> loadPath;
    std::optional<double> seekTo;
    bool wantPlaying = false;
    bool quit = false;
    // What readers see at once.
    std::atomic<double> duration { 0.0 };
    std::atomic<double> position { 0.0 };
    std::atomic<bool> playing { false };
    std::function<void(double)> durationKnown;
    std::function<void(MediaPlaybackEngine::SoundFailure)> soundFailed;
};

namespace {

// The engine's thread: owns the reader and the sink.
class PlaybackLoop {
public:
    PlaybackLoop(std::shared_ptr<DecodedAudioPlaybackEngine::Shared> shared,
        DecodedAudioPlaybackEngine::SinkFactory sinkFactory, QByteArray formats)
        : shared_(std::move(shared))
        , sinkFactory_(std::move(sinkFactory))
        , formats_(formats.isEmpty() ? QByteArray(AudioFileReader::sessionAudioFormats) : std::move(formats))
    {
    }

    void run()
    {
        std::unique_lock guard(shared_->lock);
        for (;;) {
            shared_->wake.wait(guard, [&] {
                return shared_->quit || shared_->loadPath || shared_->seekTo || shared_->wantPlaying != sounding_
                    || (sounding_ && reader_);
            });
            if (shared_->quit)
                break;
            if (shared_->loadPath) {
                const QString path = *std::exchange(shared_->loadPath, std::nullopt);
                guard.unlock();
                open(path);
                guard.lock();
                continue;
            }
            if (shared_->seekTo) {
                const double target = *std::exchange(shared_->seekTo, std::nullopt);
                guard.unlock();
                moveTo(target);
                guard.lock();
                continue;
            }
            if (!shared_->wantPlaying) {
                // Paused: what the sink holds is dropped, and the next play starts at the frame
                // last heard.
                guard.unlock();
                const double heard = heardPosition();
                sounding_ = false;
                moveTo(heard);
                guard.lock();
                continue;
            }
            if (!reader_) {
                // Nothing to play: the play ends where it stands.
                sounding_ = false;
                shared_->wantPlaying = false;
                shared_->playing.store(false);
                continue;
            }
            sounding_ = true;
            guard.unlock();
            playChunk();
            guard.lock();
        }
        guard.unlock();
        if (sink_)
            sink_->flush();
    }

private:
    void open(const QString& path)
    {
        reader_.reset();
        AudioFileReader::OpenResult opened = AudioFileReader::open(path, formats_.constData());
        if (opened.status != AudioFileReader::OpenStatus::opened) {
            qWarning().noquote() << QStringLiteral("Quorlin Replay: audio unreadable error=%1").arg(opened.error);
            publishDuration(0);
            reportSoundFailure(MediaPlaybackEngine::SoundFailure::unreadable);
            return;
        }
        reader_ = std::move(opened.reader);
        const AudioStreamInfo& info = reader_->info();
        if (!sink_ || rate_ != info.sampleRate || channels_ != info.channels) {
            rate_ = info.sampleRate;
            channels_ = info.channels;
            sink_ = sinkFactory_ ? sinkFactory_() : AudioPlaybackSink::create();
            QString error;
            if (sink_ && !sink_->open(rate_, channels_, &error)) {
                qWarning().noquote() << QStringLiteral("Quorlin Replay: no sound output error=%1").arg(error);
                sink_.reset();
            }
        }
        if (!sink_)
            reportSoundFailure(MediaPlaybackEngine::SoundFailure::noOutput);
        resetTo(0);
        publishDuration(info.duration);
    }

    void reportSoundFailure(MediaPlaybackEngine::SoundFailure failure)
    {
        std::lock_guard guard(shared_->lock);
        if (shared_->soundFailed)
            shared_->soundFailed(failure);
    }

    void publishDuration(double seconds)
    {
        shared_->duration.store(std::max(0.0, seconds));
        std::lock_guard guard(shared_->lock);
        if (shared_->durationKnown)
            shared_->durationKnown(std::max(0.0, seconds));
    }

    void resetTo(double seconds)
    {
        pending_.clear();
        pendingOffset_ = 0;
        base_ = seconds;
        written_ = 0;
        ended_ = false;
        skipUntil_ = rate_ > 0 ? static_cast<qint64>(std::llround(seconds * rate_)) : 0;
        startedAt_ = std::chrono::steady_clock::now();
    }

    void moveTo(double seconds)
    {
        if (sink_)
            sink_->flush();
        const double duration = shared_->duration.load();
        seconds = std::max(0.0, duration > 0 ? std::min(seconds, duration) : seconds);
        if (reader_) {
            const qint64 frame = static_cast<qint64>(std::llround(seconds * rate_));
            if (!reader_->seekBefore(frame))
                qWarning().noquote() << QStringLiteral("Quorlin Replay: audio seek failed time=%1").arg(seconds);
        }
        resetTo(seconds);
        publishPosition(seconds);
    }

    // Seconds of the file being heard now.
    double heardPosition()
    {
        if (rate_ <= 0)
            return base_;
        const double sent = base_ + double(written_) / rate_;
        if (sink_)
            return std::max(base_, sent - sink_->latency());
        return sent;
    }

    void publishPosition(double seconds)
    {
        std::lock_guard guard(shared_->lock);
        // A seek asked for meanwhile is what the reader must see.
        if (!shared_->seekTo && !shared_->loadPath)
            shared_->position.store(seconds);
    }

    // Decodes until `pending_` holds frames at or after the skip point; false at the end.
    bool fill()
    {
        while (pendingOffset_ >= frames(pending_)) {
            qint64 first = 0;
            const qsizetype count = reader_->read(pending_, &first);
            pendingOffset_ = 0;
            if (count <= 0) {
                pending_.clear();
                return false;
            }
            pending_.resize(static_cast<size_t>(count * channels_));
            if (first + count <= skipUntil_)
                pendingOffset_ = count;
            else if (first < skipUntil_)
                pendingOffset_ = skipUntil_ - first;
        }
        return true;
    }

    qsizetype frames(const std::vector<float>& samples) const
    {
        return channels_ > 0 ? qsizetype(samples.size()) / channels_ : 0;
    }

    void playChunk()
    {
        if (!ended_ && !fill())
            ended_ = true;
        if (ended_) {
            // The sink plays out what it holds, then the play ends at the file's end.
            const double left = sink_ ? sink_->latency() : 0.0;
            if (left > drainedSeconds) {
                publishPosition(heardPosition());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return;
            }
            const double end = std::max(heardPosition(), shared_->duration.load());
            std::lock_guard guard(shared_->lock);
            sounding_ = false;
            shared_->wantPlaying = false;
            shared_->playing.store(false);
            if (!shared_->seekTo && !shared_->loadPath)
                shared_->position.store(end);
            return;
        }
        const qsizetype count
            = std::min<qsizetype>(frames(pending_) - pendingOffset_, std::max(1, int(std::lround(chunkSeconds * rate_))));
        const float* samples = pending_.data() + pendingOffset_ * channels_;
        if (sink_ && !sink_->write(samples, count)) {
            qWarning().noquote() << QStringLiteral("Quorlin Replay: sound output broke; the clock runs on");
            sink_.reset();
            reportSoundFailure(MediaPlaybackEngine::SoundFailure::noOutput);
        }
        pendingOffset_ += count;
        written_ += count;
        if (!sink_) {
            // No sound server: keep the pace of the wall clock.
            const auto due = startedAt_ + std::chrono::duration<double>(double(written_) / rate_);
            std::this_thread::sleep_until(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(due));
        }
        publishPosition(heardPosition());
    }

    std::shared_ptr<DecodedAudioPlaybackEngine::Shared> shared_;
    DecodedAudioPlaybackEngine::SinkFactory sinkFactory_;
    QByteArray formats_;
    std::unique_ptr<AudioFileReader> reader_;
    std::unique_ptr<AudioPlaybackSink> sink_;
    int rate_ = 0;
    int channels_ = 0;
    std::vector<float> pending_;
    qsizetype pendingOffset_ = 0;
    // Where the sound written since the last move starts, and how much was written.
    double base_ = 0;
    qint64 written_ = 0;
    qint64 skipUntil_ = 0;
    bool ended_ = false;
    bool sounding_ = false;
    std::chrono::steady_clock::time_point startedAt_;
};

} // namespace

DecodedAudioPlaybackEngine::DecodedAudioPlaybackEngine(
    SinkFactory sinkFactory, QObject* parent, const QByteArray& formats)
    : MediaPlaybackEngine(parent)
    , shared_(std::make_shared<Shared>())
{
    QPointer<DecodedAudioPlaybackEngine> self(this);
    shared_->durationKnown = [self, this](double seconds) {
        QMetaObject::invokeMethod(
            this,
            [self, seconds] {
                if (self)
                    emit self->durationChanged(seconds);
            },
            Qt::QueuedConnection);
    };
    shared_->soundFailed = [self, this](SoundFailure failure) {
        QMetaObject::invokeMethod(
            this,
            [self, failure] {
                if (self)
                    emit self->soundUnavailable(failure);
            },
            Qt::QueuedConnection);
    };
    thread_ = std::thread([shared = shared_, factory = std::move(sinkFactory), formats]() mutable {
        PlaybackLoop(std::move(shared), std::move(factory), std::move(formats)).run();
    });
}

DecodedAudioPlaybackEngine::~DecodedAudioPlaybackEngine()
{
    {
        std::lock_guard guard(shared_->lock);
        shared_->quit = true;
        shared_->durationKnown = nullptr;
        shared_->soundFailed = nullptr;
    }
    shared_->wake.notify_all();
    // The thread ends on its own once its current call to the sound server returns: it shares
    // nothing with this object but `shared_`. Waiting for it here would hold the GUI thread for
    // as long as the server takes to answer an open, a write or a flush (seconds on a busy
    // machine), so it is let go.
    thread_.detach();
}

void DecodedAudioPlaybackEngine::load(const QString& path)
{
    {
        std::lock_guard guard(shared_->lock);
        shared_->loadPath = path;
        shared_->seekTo.reset();
        shared_->wantPlaying = false;
        shared_->duration.store(0);
        shared_->position.store(0);
        shared_->playing.store(false);
    }
    shared_->wake.notify_all();
}

double DecodedAudioPlaybackEngine::duration() const
{
    return shared_->duration.load();
}

double DecodedAudioPlaybackEngine::position() const
{
    return shared_->position.load();
}

bool DecodedAudioPlaybackEngine::isPlaying() const
{
    return shared_->playing.load();
}

void DecodedAudioPlaybackEngine::seek(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    seconds = std::max(0.0, seconds);
    const double end = shared_->duration.load();
    if (end > 0)
        seconds = std::min(seconds, end);
    {
        std::lock_guard guard(shared_->lock);
        shared_->seekTo = seconds;
        shared_->position.store(seconds);
    }
    shared_->wake.notify_all();
}

void DecodedAudioPlaybackEngine::play()
{
    {
        std::lock_guard guard(shared_->lock);
        shared_->wantPlaying = true;
        shared_->playing.store(true);
    }
    shared_->wake.notify_all();
}

void DecodedAudioPlaybackEngine::pause()
{
    {
        std::lock_guard guard(shared_->lock);
        shared_->wantPlaying = false;
        shared_->playing.store(false);
    }
    shared_->wake.notify_all();
}

std::unique_ptr<MediaPlaybackEngine> DecodedAudioPlaybackEngine::create(QObject* parent, const QByteArray& formats)
{
    if (Platform::useFakes())
        return std::make_unique<FakeMediaPlaybackEngine>(parent);
    return std::make_unique<DecodedAudioPlaybackEngine>(SinkFactory {}, parent, formats);
}
