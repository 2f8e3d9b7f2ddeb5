#include "Camera/CameraOwner.h"

#include "Camera/SharedCameraSource.h"

#include <utility>

CameraOwner::CameraOwner(std::unique_ptr<CameraSource> device, QObject* parent)
    : QObject(parent)
    , device_(std::move(device))
{
    connect(device_.get(), &CameraSource::frameArrived, this, [this](const QImage& frame) {
        // A client may leave from inside its own frame handler.
        const QList<QPointer<SharedCameraSource>> clients = clients_;
        for (const QPointer<SharedCameraSource>& client : clients) {
            if (client && clients_.contains(client))
                emit client->frameArrived(frame);
        }
    });
    connect(device_.get(), &CameraSource::failed, this, [this](const QString& reason) {
        const QList<QPointer<SharedCameraSource>> clients = std::exchange(clients_, {});
        device_->stop();
        for (const QPointer<SharedCameraSource>& client : clients) {
            if (client)
                emit client->failed(reason);
        }
    });
}

CameraOwner::~CameraOwner()
{
    device_->stop();
}

std::shared_ptr<CameraOwner> CameraOwner::shared()
{
    static std::weak_ptr<CameraOwner> current;
    std::shared_ptr<CameraOwner> owner = current.lock();
    if (!owner) {
        owner = std::make_shared<CameraOwner>(CameraSource::createDevice());
        current = owner;
    }
    return owner;
}

bool CameraOwner::join(SharedCameraSource* client, const std::optional<QString>& deviceID, QString* error)
{
    const bool named = deviceID && !deviceID->isEmpty() && *deviceID != QLatin1String("default");
    const bool running = device_->isRunning();
    if (!running || (named && device_->currentDeviceID() != deviceID)) {
        if (!device_->start(deviceID, error)) {
            // A failed switch may have closed the device the others were watching.
            if (!device_->isRunning())
                clients_.clear();
            return false;
        }
    }
    clients_.removeAll(nullptr);
    if (!isJoined(client))
        clients_.append(client);
    return true;
}

void CameraOwner::leave(SharedCameraSource* client)
{
    clients_.removeAll(nullptr);
    clients_.removeAll(client);
    if (clients_.isEmpty())
        device_->stop();
}

bool CameraOwner::isJoined(const SharedCameraSource* client) const
{
    for (const QPointer<SharedCameraSource>& joined : clients_) {
        if (joined == client)
            return true;
    }
    return false;
}
