#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// The picture of one movie at a time, decoded away from the GUI thread: what a paused preview
// shows, since the player hands over no frame while paused. Only the newest request waits: asking
// again while a decode runs replaces the one still waiting, so a scrub decodes where the pointer
// is, skipping the places it passed, and every picture decoded on the way is reported. Pictures
// come back on the decoder's own thread, in the order asked. Knows no widgets.
class StillFrameDecoder : public QObject {
    Q_OBJECT
public:
    // Runs one decoding job away from the calling thread (default: the global thread pool).
    using Runner = std::function<void(std::function<void()>)>;

    explicit StillFrameDecoder(const QString& moviePath, QObject* parent = nullptr);
    StillFrameDecoder(const QString& moviePath, Runner runner, QObject* parent = nullptr);
    // A decode under way ends by itself; its picture is dropped.
    ~StillFrameDecoder() override;

    // The frame on screen at `seconds`, fitted into `maximumSize` (empty: natural size).
    void request(double seconds, const QSize& maximumSize = {});

signals:
    // `seconds` as asked. Nothing comes for a file that cannot be read.
    void frameDecoded(double seconds, const QImage& picture);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    Runner runner_;
};
