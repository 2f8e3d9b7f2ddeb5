#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <QList>
#include <QSize>

// One way a camera can run: a picture size and the range of frame rates it allows.
struct CameraMode {
    QSize size;
    double minFrameRate = 0;
    double maxFrameRate = 0;
};

// A live camera picture: frames as images, delivered on the thread that owns the source (the main
// thread). The Linux implementation runs Qt Multimedia's camera in its best mode (bestMode()).
// A camera serves one opener at a time: create() hands out clients of one shared opener, so that
// the overlay and the record card's stage can show the same camera together.
class CameraSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraSource() override = default;

    // The largest picture a mode offers is used up to this size.
    static constexpr QSize largestModeSize { 1920, 1080 };
    // The mode a camera runs in: the largest size up to 1920 × 1080 that allows 24 frames a
    // second, else the largest up to that size at any rate, else the smallest offered; of equal
    // sizes the first that allows 24 frames a second. None when there is no mode.
    static std::optional<qsizetype> bestMode(const QList<CameraMode>& modes);

    // Starts the camera: none, "" or "default" mean the first camera listed; any other identifier
    // must name a listed camera ("/dev/video0"). False, with noCameraMessage() in `error`, when
    // there is none.
    virtual bool start(const std::optional<QString>& deviceID, QString* error) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The identifier of the camera running now.
    virtual std::optional<QString> currentDeviceID() const = 0;
    // The last frame (null before the first).
    virtual QImage currentFrame() const = 0;

    // The text of a missing camera ("No available webcam was found."); callers show their own
    // translation of it.
    static QString noCameraMessage();
    // A client of the platform's one camera opener (the fake's when the platform runs on fakes):
    // each client starts and stops on its own, the device runs while one of them does.
    static std::unique_ptr<CameraSource> create();
    // The platform's camera device itself (one opener; create() shares it).
    static std::unique_ptr<CameraSource> createDevice();

signals:
    void frameArrived(const QImage& frame);
    // The running camera stopped working (taken by another program, unplugged, refused); the
    // text is the system's reason.
    void failed(const QString& reason);
};
