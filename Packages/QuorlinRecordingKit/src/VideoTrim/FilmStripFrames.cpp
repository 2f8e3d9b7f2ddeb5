#include <QuorlinRecordingKit/VideoTrim/FilmStripFrames.h>

#include "Trim/NewestRequestDecoding.h"

#include <QThreadPool>

#include <algorithm>
#include <cmath>

struct FilmStripFramesRequest {
    quint64 generation = 0;
    double duration = 0;
    int count = 0;
    QSize pictureSize;
};

struct FilmStripFrames::Shared : NewestRequestDecoding<FilmStripFramesRequest, FilmStripFrames> {
    // A newer request, or the owner gone, ends the pass under way.
    bool superseded()
    {
        std::lock_guard lock(mutex);
        return !receiver || waiting.has_value();
    }

    void run()
    {
        while (const std::optional<FilmStripFramesRequest> request = next()) {
            if (request->count == 0)
                continue;
            VideoFrameSampler* frames = openedSampler();
            for (int i = 0; frames && i < request->count && !superseded(); ++i) {
                std::optional<QImage> picture
                    = frames->frameAt(timeOf(i, request->count, request->duration), request->pictureSize);
                if (!picture)
                    continue;
                std::lock_guard lock(mutex);
                if (!receiver)
                    break;
                QMetaObject::invokeMethod(
                    receiver,
                    [receiver = receiver, generation = request->generation, i, image = std::move(*picture)] {
                        if (generation != receiver->generation_ || i >= receiver->pictures_.size())
                            return;
                        receiver->pictures_[i] = image;
                        emit receiver->pictureReady(i);
                    },
                    Qt::QueuedConnection);
            }
            // A pass that ran to the end leaves the sampler at the file's end: a new pass starts
            // from a fresh one rather than seeking back through it.
            sampler.reset();
        }
    }
};

FilmStripFrames::FilmStripFrames(const QString& moviePath, QObject* parent)
    : FilmStripFrames(
        moviePath, [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); }, parent)
{
}

FilmStripFrames::FilmStripFrames(const QString& moviePath, Runner runner, QObject* parent)
    : QObject(parent)
    , shared_(std::make_shared<Shared>())
    , runner_(std::move(runner))
{
    shared_->receiver = this;
    shared_->path = moviePath;
}

FilmStripFrames::~FilmStripFrames()
{
    shared_->detach();
}

double FilmStripFrames::timeOf(int index, int count, double duration)
{
    if (count <= 0 || !(duration > 0))
        return 0;
    return duration * (index + 0.5) / count;
}

QImage FilmStripFrames::picture(int index) const
{
    return index >= 0 && index < pictures_.size() ? pictures_[index] : QImage();
}

void FilmStripFrames::request(double duration, int count, const QSize& pictureSize)
{
    ++generation_;
    count = std::clamp(count, 0, mostPictures);
    pictures_ = QList<QImage>(count);
    const bool nothing = count == 0 || !std::isfinite(duration) || !(duration > 0);
    const QSize bounded = pictureSize.isEmpty() ? largestPicture : pictureSize.boundedTo(largestPicture);
    if (nothing) {
        // A pass under way stops: its pictures are of no use any more.
        std::lock_guard lock(shared_->mutex);
        if (shared_->decoding)
            shared_->waiting = FilmStripFramesRequest { generation_, 0, 0, bounded };
        return;
    }
    if (shared_->ask(FilmStripFramesRequest { generation_, duration, count, bounded }))
        runner_([shared = shared_] { shared->run(); });
}
