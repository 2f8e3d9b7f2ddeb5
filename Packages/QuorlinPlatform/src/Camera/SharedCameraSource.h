#pragma once

#include <QuorlinPlatform/Camera/CameraSource.h>

#include <memory>

class CameraOwner;

// One user's view of a camera that several parts of the application show at once: start() joins
// the owner's running device (starting it when it is the first), frames arrive as the device's
// do, and stop() leaves it without stopping it for the others.
class SharedCameraSource : public CameraSource {
    Q_OBJECT
public:
    explicit SharedCameraSource(std::shared_ptr<CameraOwner> owner, QObject* parent = nullptr);
    ~SharedCameraSource() override;

    bool start(const std::optional<QString>& deviceID, QString* error) override;
    void stop() override;
    bool isRunning() const override;
    std::optional<QString> currentDeviceID() const override;
    QImage currentFrame() const override;

private:
    std::shared_ptr<CameraOwner> owner_;
};
