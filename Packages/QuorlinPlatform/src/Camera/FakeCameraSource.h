#pragma once

#include <QuorlinPlatform/Camera/CameraSource.h>

#include <QList>
#include <QTimer>

// A camera a test scripts: which cameras exist, and the frames it hands over (`deliver`).
class FakeCameraSource : public CameraSource {
    Q_OBJECT
public:
    using CameraSource::CameraSource;
    ~FakeCameraSource() override;

    bool start(const std::optional<QString>& deviceID, QString* error) override;
    void stop() override;
    bool isRunning() const override { return running_; }
    std::optional<QString> currentDeviceID() const override { return device_; }
    QImage currentFrame() const override { return frame_; }

    // Hands a frame over as the camera would (only while running).
    void deliver(const QImage& frame);
    // The camera stops working as a real one taken by another program would.
    void breakDown(const QString& reason);
    // A plain test picture of the given size and colour.
    static QImage testFrame(const QSize& size, const QColor& colour);
    // The moving test picture: colour bars with a white disc that crosses them, frame `index` of a
    // two-second loop at 24 frames a second.
    static QImage movingTestFrame(const QSize& size, int index);

    // The modes the fake camera offers, as a webcam lists them: 640 × 480 and 1280 × 720 at up to
    // 30 frames a second, 1920 × 1080 at 5.
    static QList<CameraMode> modes();
    // While running, makes the moving test picture itself at 24 frames a second, in its best mode
    // (bestMode() of modes()); off by default: tests hand frames over with deliver().
    void setGeneratesFrames(bool generates);
    bool generatesFrames() const { return generates_; }

    // As a Linux camera does, serves one opener at a time: while this fake runs a camera, another
    // exclusive fake asked for the same camera fails with busyMessage(). Off by default (tests
    // give each window its own scripted camera); the platform's fake device is exclusive.
    void setExclusive(bool exclusive) { exclusive_ = exclusive; }
    static QString busyMessage();

    // Script: the cameras that exist for every fake (default: one, "/dev/video0").
    static void setScriptedCameras(const QList<QString>& ids);
    static QList<QString> scriptedCameras();

    int startCount = 0;

private:
    void updateGenerator();

    QTimer generator_;
    int generatedIndex_ = 0;
    bool generates_ = false;
    bool generatorConnected_ = false;
    bool running_ = false;
    bool exclusive_ = false;
    std::optional<QString> device_;
    QImage frame_;
};
