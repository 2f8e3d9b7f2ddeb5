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

    // The format used for a camera: its best mode (CameraSource::bestMode()).
    static QCameraFormat preferredFormat(const QCameraDevice& device);

private:
    QMediaCaptureSession session_;
    QVideoSink sink_;
    std::unique_ptr<QCamera> camera_;
    std::optional<QString> device_;
    QImage frame_;
};
