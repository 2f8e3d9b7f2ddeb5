#pragma once

#include <QList>
#include <QObject>
#include <QString>

class CaptureDeviceCatalog;

// The microphones and cameras the record card and the preferences offer, kept current: both lists
// are replaced whole (microphones first) when a capture source comes or goes, when the cameras
// change and when the application becomes active, and each replacement is announced, even when
// nothing changed. Main thread only.
class DeviceDiscoveryCache : public QObject {
    Q_OBJECT
public:
    struct Device {
        // The source's name for microphones, the media layer's identifier for cameras.
        QString uniqueID;
        // What the user reads (outside text, shown as plain text).
        QString localizedName;
        bool operator==(const Device&) const = default;
    };

    // Tests build their own over a scripted catalog; the application uses shared().
    explicit DeviceDiscoveryCache(CaptureDeviceCatalog& catalog, QObject* parent = nullptr);

    // The process's cache over the platform's catalog, made (and filled) on first use.
    static DeviceDiscoveryCache& shared();

    // The capture sources that are not monitors of an output.
    const QList<Device>& audioDevices() const { return audioDevices_; }
    const QList<Device>& videoDevices() const { return videoDevices_; }

signals:
    void audioDevicesChanged();
    void videoDevicesChanged();

private:
    void refresh();

    CaptureDeviceCatalog& catalog_;
    QList<Device> audioDevices_;
    QList<Device> videoDevices_;
};
