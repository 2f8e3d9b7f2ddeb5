#pragma once

#include <QuorlinPlatform/Media/VideoFrameReader.h>

#include <QList>
#include <QMap>
#include <QMutex>

// A scripted reader: each known file has a duration and a picture; a time within the duration
// gives the picture (fitted like the real reader does), any other read gives none. Records every
// request.
class FakeVideoFrameReader : public VideoFrameReader {
public:
    struct Movie {
        double duration = 0;
        QImage frame;
    };
    struct Request {
        QString path;
        double seconds = 0;
        QSize maximumSize;
    };

    void addMovie(const QString& path, Movie movie);
    QList<Request> requests() const;

    std::optional<QImage> frameAt(const QString& path, double seconds, const QSize& maximumSize) override;

private:
    mutable QMutex mutex_;
    QMap<QString, Movie> movies_;
    QList<Request> requests_;
};
