#include <QuorlinRecordingKit/Trim/StillFrameDecoder.h>

#include "Trim/NewestRequestDecoding.h"

#include <QThreadPool>


struct StillFrameDecoderRequest {
    double seconds = 0;
    QSize maximumSize;
};

struct StillFrameDecoder::Shared : NewestRequestDecoding<StillFrameDecoderRequest, StillFrameDecoder> {
    // Takes the waiting requests one after another until none is left.
    void run()
    {
        while (const std::optional<StillFrameDecoderRequest> request = next()) {
            VideoFrameSampler* frames = openedSampler();
            std::optional<QImage> picture
                = frames ? frames->frameAt(request->seconds, request->maximumSize) : std::nullopt;
            std::lock_guard lock(mutex);
            if (receiver && picture) {
                QMetaObject::invokeMethod(
                    receiver,
                    [receiver = receiver, seconds = request->seconds, image = std::move(*picture)] {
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
    shared_->detach();
}

void StillFrameDecoder::request(double seconds, const QSize& maximumSize)
{
    if (shared_->ask(StillFrameDecoderRequest { seconds, maximumSize }))
        runner_([shared = shared_] { shared->run(); });
}
