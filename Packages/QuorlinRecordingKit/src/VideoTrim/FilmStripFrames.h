#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// Pictures of a recording for the trim editor's film strip: the frame at the middle of each of
// `count` equal spans of the recording, decoded away from the GUI thread in rising order (one
// straight pass through the file) and handed over one by one as each is ready. A file that cannot
// be read gives no pictures; the strip then keeps its plain tiles.
class FilmStripFrames : public QObject {
    Q_OBJECT
public:
    // Runs the decoding job away from the calling thread (default: the global thread pool).
    using Runner = std::function<void(std::function<void()>)>;
    // Bounds that keep the strip small whatever the recording: pictures at most this large, and
    // at most this many of them.
    static constexpr QSize largestPicture { 320, 180 };
    static constexpr int mostPictures = 64;

    explicit FilmStripFrames(const QString& moviePath, QObject* parent = nullptr);
    FilmStripFrames(const QString& moviePath, Runner runner, QObject* parent = nullptr);
    // A decode under way ends after its current picture; nothing more is handed over.
    ~FilmStripFrames() override;

    // Starts over for a recording `duration` seconds long cut into `count` spans, each picture
    // fitted into `pictureSize`. Pictures of an earlier request still on their way are dropped.
    void request(double duration, int count, const QSize& pictureSize);

    int count() const { return int(pictures_.size()); }
    // The picture of span `index`; null until it is decoded (or when it cannot be).
    QImage picture(int index) const;

    // The time whose frame stands for span `index` of `count` in a recording `duration` long.
    static double timeOf(int index, int count, double duration);

signals:
    void pictureReady(int index);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    Runner runner_;
    QList<QImage> pictures_;
    quint64 generation_ = 0;
};
