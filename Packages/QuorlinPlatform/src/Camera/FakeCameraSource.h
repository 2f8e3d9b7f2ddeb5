#pragma once

#include <QuorlinPlatform/Camera/CameraSource.h>

#include <QList>

// A camera a test scripts: which cameras exist, and the frames it hands over (`deliver`).
class FakeCameraSource : public CameraSource {
    Q_OBJECT
public:
    using CameraSource::CameraSource;

    bool start(const std::optional<QString>& deviceID, QString* error) override;
    void stop() override;
    bool isRunning() const override { return running_; }
    std::optional<QString> currentDeviceID() const override { return device_; }
    QImage currentFrame() const override { return frame_; }

    // Hands a frame over as the camera would (only while running).
    void deliver(const QImage& frame);
    // A plain test picture of the given size and colour.
    static QImage testFrame(const QSize& size, const QColor& colour);

    // Script: the cameras that exist for every fake (default: one, "/dev/video0").
    static void setScriptedCameras(const QList<QString>& ids);
    static QList<QString> scriptedCameras();

    int startCount = 0;

private:
    bool running_ = false;
    std::optional<QString> device_;
    QImage frame_;
};
