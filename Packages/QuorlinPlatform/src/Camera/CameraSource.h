#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// A live camera picture: frames as images, delivered on the thread that owns the source (the main
// thread). The Linux implementation runs Qt Multimedia's camera at 640 × 480 (else the nearest
// smaller size it offers) and 24 frames a second where one of its formats allows it.
class CameraSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraSource() override = default;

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
    // The platform's camera, or the fake when the platform runs on fakes.
    static std::unique_ptr<CameraSource> create();

signals:
    void frameArrived(const QImage& frame);
    // The running camera stopped working (taken by another program, unplugged, refused); the
    // text is the system's reason.
    void failed(const QString& reason);
};
