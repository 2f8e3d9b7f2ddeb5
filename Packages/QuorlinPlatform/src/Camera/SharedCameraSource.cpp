#include "Camera/SharedCameraSource.h"

#include "Camera/CameraOwner.h"

SharedCameraSource::SharedCameraSource(std::shared_ptr<CameraOwner> owner, QObject* parent)
    : CameraSource(parent)
    , owner_(std::move(owner))
{
}

SharedCameraSource::~SharedCameraSource()
{
    stop();
}

bool SharedCameraSource::start(const std::optional<QString>& deviceID, QString* error)
{
    return owner_->join(this, deviceID, error);
}

void SharedCameraSource::stop()
{
    if (owner_->isJoined(this))
        owner_->leave(this);
}

bool SharedCameraSource::isRunning() const
{
    return owner_->isJoined(this) && owner_->device().isRunning();
}

std::optional<QString> SharedCameraSource::currentDeviceID() const
{
    return owner_->isJoined(this) ? owner_->device().currentDeviceID() : std::nullopt;
}

QImage SharedCameraSource::currentFrame() const
{
    return owner_->isJoined(this) ? owner_->device().currentFrame() : QImage();
}
