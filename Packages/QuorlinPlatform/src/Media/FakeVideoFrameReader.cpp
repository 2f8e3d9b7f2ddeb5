#include "Media/FakeVideoFrameReader.h"

void FakeVideoFrameReader::addMovie(const QString& path, Movie movie)
{
    QMutexLocker lock(&mutex_);
    movies_.insert(path, std::move(movie));
}

QList<FakeVideoFrameReader::Request> FakeVideoFrameReader::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

std::optional<QImage> FakeVideoFrameReader::frameAt(const QString& path, double seconds, const QSize& maximumSize)
{
    QMutexLocker lock(&mutex_);
    requests_.append({ path, seconds, maximumSize });
    const auto movie = movies_.constFind(path);
    if (movie == movies_.constEnd() || seconds < 0 || seconds >= movie->duration || movie->frame.isNull())
        return std::nullopt;
    QImage frame = movie->frame;
    if (!maximumSize.isEmpty() && (frame.width() > maximumSize.width() || frame.height() > maximumSize.height()))
        frame = frame.scaled(maximumSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return frame;
}
