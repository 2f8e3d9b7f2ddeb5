#pragma once

#include <QuorlinPlatform/Camera/CameraSource.h>

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class SharedCameraSource;

// The one opener of the camera device (a camera on Linux serves a single opener): the clients
// that have started join it, every frame is handed to each of them, and the device stops when the
// last one stops. A client that starts with another camera moves everyone to it. Main thread.
class CameraOwner : public QObject {
    Q_OBJECT
public:
    explicit CameraOwner(std::unique_ptr<CameraSource> device, QObject* parent = nullptr);
    ~CameraOwner() override;

    // The application's owner over the platform's device, made when first asked for and kept while
    // a client holds it.
    static std::shared_ptr<CameraOwner> shared();

    // Starts the device for a client (or joins it when it runs); false with the device's error
    // when it cannot run.
    bool join(SharedCameraSource* client, const std::optional<QString>& deviceID, QString* error);
    void leave(SharedCameraSource* client);
    bool isJoined(const SharedCameraSource* client) const;

    CameraSource& device() const { return *device_; }

private:
    std::unique_ptr<CameraSource> device_;
    QList<QPointer<SharedCameraSource>> clients_;
};
