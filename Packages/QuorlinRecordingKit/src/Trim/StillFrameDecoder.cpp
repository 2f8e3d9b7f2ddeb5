#include <QuorlinRecordingKit/Trim/StillFrameDecoder.h>

#include <QuorlinPlatform/Media/VideoFrameSampler.h>

#include <QThreadPool>

#include <mutex>
#include <optional>

struct StillFrameDecoder::Shared {
    struct Request {
        double seconds = 0;
        QSize maximumSize;
    };

    std::mutex mutex;
    // Cleared when the decoder goes: nothing is posted to it after that.
    StillFrameDecoder* receiver = nullptr;
    std::optional<Request> waiting;
    bool decoding = false;

    // Touched only by the one job running at a time.
    QString path;
    std::unique_ptr<VideoFrameSampler> sampler;
    bool unreadable = false;

    // Takes the waiting requests one after another until none is left.
    void run()
    {
        for (;;) {
            Request request;
            {
                std::lock_guard lock(mutex);
                if (!receiver || !waiting) {
                    decoding = false;
                    return;
                }
                request = *waiting;
                waiting.reset();
            }
            if (!sampler && !unreadable) {
                sampler = VideoFrameSampler::open(path);
                unreadable = !sampler;
            }
            std::optional<QImage> picture
                = sampler ? sampler->frameAt(request.seconds, request.maximumSize) : std::nullopt;
            std::lock_guard lock(mutex);
            if (receiver && picture) {
                QMetaObject::invokeMethod(
                    receiver,
                    [receiver = receiver, seconds = request.seconds, image = std::move(*picture)] {
                        emit receiver->frameDecoded(seconds, image);
                    },
                    Qt::QueuedConnection);
            }
        }
    }
};

StillFrameDecoder::StillFrameDecoder(const QString& moviePath, QObject* parent)
    : StillFrameDecoder(
        moviePath, [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); }, parent)
{
}

StillFrameDecoder::StillFrameDecoder(const QString& moviePath, Runner runner, QObject* parent)
    : QObject(parent)
    , shared_(std::make_shared<Shared>())
    , runner_(std::move(runner))
{
    shared_->receiver = this;
    shared_->path = moviePath;
}

StillFrameDecoder::~StillFrameDecoder()
{
    std::lock_guard lock(shared_->mutex);
    shared_->receiver = nullptr;
    shared_->waiting.reset();
}

void StillFrameDecoder::request(double seconds, const QSize& maximumSize)
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->waiting = Shared::Request { seconds, maximumSize };
        if (shared_->decoding)
            return;
        shared_->decoding = true;
    }
    runner_([shared = shared_] { shared->run(); });
}
