#pragma once

#include <QuorlinPlatform/Camera/CameraSource.h>

#include <QMediaCaptureSession>
#include <QVideoSink>

#include <memory>

class QCamera;
class QCameraDevice;
class QCameraFormat;

// CameraSource over Qt Multimedia: a QCamera in a capture session whose video sink hands each
// frame over as an image.
class QtCameraSource : public CameraSource {
    Q_OBJECT
public:
    explicit QtCameraSource(QObject* parent = nullptr);
    ~QtCameraSource() override;

    bool start(const std::optional<QString>& deviceID, QString* error) override;
    void stop() override;
    bool isRunning() const override;
    std::optional<QString> currentDeviceID() const override { return device_; }
    QImage currentFrame() const override { return frame_; }

    // The format used for a camera: 640 × 480, else the largest size below it (else the smallest
    // there is), at 24 frames a second where a format of that size allows it.
    static QCameraFormat preferredFormat(const QCameraDevice& device);

private:
    QMediaCaptureSession session_;
    QVideoSink sink_;
    std::unique_ptr<QCamera> camera_;
    std::optional<QString> device_;
    QImage frame_;
};
